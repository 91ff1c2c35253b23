/*
 * Turns the JSON level list into checked LevelParameters records. Load reads the file and hands
 * its text to Parse, which decodes the levels in order and stops at the first problem, describing
 * it in the error string. Parse takes plain text, so it also works without a file on disk.
 */
#include "session/LevelCatalog.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "content/DecodeContext.h"
#include "content/FieldCodec.h"
#include "content/TypeRegistry.h"
#include "core/JsonText.h"
#include "core/TextFile.h"

bool LevelCatalog::Load(const std::filesystem::path& contentRoot, const engine::TypeRegistry& registry,
                        std::vector<LevelParameters>& out, std::string& error) {
    const std::filesystem::path file = contentRoot / kResourcePath;
    std::string why;
    const std::optional<std::string> text = engine::ReadTextFile(file, &why);
    if (!text) {
        error = fmt::format("{}: /: the level list {}", file.string(), why);
        return false;
    }
    return Parse(file.string(), *text, registry, out, error);
}

bool LevelCatalog::Parse(const std::string& fileName, const std::string& text, const engine::TypeRegistry& registry,
                         std::vector<LevelParameters>& out, std::string& error) {
    nlohmann::json doc;
    if (std::string why; !engine::ParseJsonText(text, doc, why)) {
        error = fmt::format("{}: /: {}", fileName, why);
        return false;
    }
    engine::DecodeContext ctx(fileName, registry, nullptr);
    // A root that is not an object gets the end iterator too, so one test covers a wrong root, a
    // missing key and a wrong type.
    const auto levels = doc.is_object() ? doc.find("levels") : doc.end();
    if (levels == doc.end() || !levels->is_array()) {
        error = fmt::format("{}: /levels: expected an object with an array \"levels\"", fileName);
        return false;
    }
    if (levels->empty()) {
        error = fmt::format("{}: /levels: the list is empty; the world map needs at least one level", fileName);
        return false;
    }
    std::vector<LevelParameters> result;
    engine::DecodeScope scope(ctx, "levels");
    for (size_t i = 0; i < levels->size(); ++i) {
        // The nested scopes add "levels" and the index to the location reported with an error;
        // this one ends with its iteration.
        engine::DecodeScope item(ctx, i);
        LevelParameters level;
        if (!engine::DecodeRecord((*levels)[i], level, ctx)) {
            error = ctx.error();
            return false;
        }
        // Compares with the levels already accepted, so the second of two equal IDs is the one
        // reported.
        if (Find(result, level.nodeID)) {
            ctx.Fail(fmt::format("nodeID {} is used twice", level.nodeID));
            error = ctx.error();
            return false;
        }
        if (level.numRooms < 1) {
            ctx.Fail(fmt::format("numRooms {} is below 1", level.numRooms));
            error = ctx.error();
            return false;
        }
        // Equal limits pass and give a constant difficulty.
        if (level.minDifficulty > level.maxDifficulty) {
            engine::DecodeScope field(ctx, "minDifficulty");
            ctx.Fail(fmt::format("minDifficulty {} is above maxDifficulty {}", level.minDifficulty,
                                 level.maxDifficulty));
            error = ctx.error();
            return false;
        }
        result.push_back(std::move(level));
    }
    // The caller's list is replaced only after every level has passed; on failure it keeps its
    // previous contents.
    out = std::move(result);
    return true;
}

// The result points into the caller's vector, so it must not be used after that vector is resized
// or destroyed.
const LevelParameters* LevelCatalog::Find(const std::vector<LevelParameters>& levels, int nodeID) {
    for (const LevelParameters& l : levels)
        if (l.nodeID == nodeID) return &l;
    return nullptr;
}
