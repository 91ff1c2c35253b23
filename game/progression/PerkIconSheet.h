#pragma once
// The perk icons as a particle sheet of PerkSelectionUI::kIconCells cells (7 columns, 5 rows):
// cell k holds the icon of the perk numbered k, painted white with its coverage in alpha from the
// same shapes as the interface atlas's "Perk_" sprites, so the perk panel's icon particles show
// the offered perk in their tier colour. Cells past the last perk stay empty.
namespace PerkIconSheet {

inline constexpr const char* kName = "PerkIcons";
inline constexpr int kColumns = 7;
inline constexpr int kRows = 5;
inline constexpr int kCellPixels = 64;

// Paints the sheet and adds it to the shared particle sheets the first time; later calls change
// nothing.
void Ensure();

} // namespace PerkIconSheet
