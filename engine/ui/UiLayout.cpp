/*
 * Flattens the tree under each root canvas into one list of elements, which is drawn forwards and
 * hit-tested backwards. Build sorts the canvases and calls Walk, which gives each element its rect
 * in canvas units and its combined group state. Emit and Raycast read what the last Build left, so
 * Build must run again after the tree changes. Each canvas entry covers a contiguous range of the
 * element list, and its scale converts canvas units to output units. RectOf does not use the list:
 * it repeats the placement for a single object.
 */
#include "ui/UiLayout.h"

#include "core/GameObject.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/Graphic.h"
#include "ui/InputReceiver.h"
#include "ui/RectTransform.h"
#include "ui/UiDrawList.h"

namespace engine {

namespace {

// The anchored rect, then the object's own local position and scale about the pivot.
// `safe` is the canvas's safe area, for elements anchored to it.
UiRect Place(const GameObject& object, const UiRect& parent, const UiRect& safe) {
    // An object without a RectTransform takes the parent's whole rect and scales about its centre.
    const RectTransform* rt = object.GetComponent<RectTransform>();
    UiRect r = rt ? rt->Anchored(rt->safeArea ? safe : parent) : parent;
    const Transform& t = object.transform();
    Vec2 pivot = r.PointAt(rt ? rt->pivot : Vec2(0.5f));
    Vec2 scale(t.localScale().x, t.localScale().y);
    Vec2 move(t.localPosition().x, t.localPosition().y);
    // With x from 0 to 100, pivot 0.5, scale 2 and move 10, the pivot lies at 50 and the result
    // runs from -40 to 160.
    r.min = pivot + (r.min - pivot) * scale + move;
    r.max = pivot + (r.max - pivot) * scale + move;
    return r;
}

template <typename T> const T* Enabled(const GameObject& o) {
    const T* c = o.GetComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

} // namespace

UiLayout::UiLayout() {
    canvases_.reserve(16);
    elements_.reserve(256);
}

void UiLayout::Build(Vec2 screen) {
    canvases_.clear();
    elements_.clear();
    for (Canvas* c : Canvas::Enabled()) {
        if (!c->isActiveAndEnabled() || c->IsNested()) continue;
        CanvasEntry e;
        e.canvas = c;
        e.scale = c->space == CanvasSpace::Screen ? c->ScaleFactor(screen) : 1.0f;
        e.input = c->space == CanvasSpace::Screen && Enabled<InputReceiver>(c->gameObject()) != nullptr;
        e.first = e.count = 0;
        // Stable by sortingOrder: insert after every entry of a lower or equal order.
        size_t at = canvases_.size();
        while (at > 0 && canvases_[at - 1].canvas->sortingOrder > c->sortingOrder) --at;
        canvases_.insert(canvases_.begin() + static_cast<std::ptrdiff_t>(at), e);
    }
    // This needs a second loop because elements store their canvas's index, which is final only
    // once every canvas has been inserted.
    for (uint32_t i = 0; i < canvases_.size(); ++i) {
        CanvasEntry& e = canvases_[i];
        e.first = static_cast<uint32_t>(elements_.size());
        e.safe = e.canvas->SafeRect(screen);
        Walk(e.canvas->gameObject(), e.canvas->RootRect(screen), 1.0f, true, true, i, true);
        e.count = static_cast<uint32_t>(elements_.size()) - e.first;
    }
}

// Lists an object's graphics before its children's, and earlier siblings before later ones, so a
// child lies over its parent. The group state is passed by value, so one branch cannot affect its
// siblings.
void UiLayout::Walk(const GameObject& object, const UiRect& parentRect, float alpha, bool blocks, bool interactable,
                    uint32_t canvasIndex, bool isRoot) {
    if (!object.IsAlive() || !object.activeInHierarchy()) return;
    // A disabled nested canvas hides its whole subtree. An enabled one is walked as part of the
    // root's range, and its sortingOrder is not used.
    if (!isRoot)
        if (const Canvas* nested = object.GetComponent<Canvas>(); nested && !nested->enabled()) return;
    UiRect rect = isRoot ? parentRect : Place(object, parentRect, canvases_[canvasIndex].safe);
    // Alpha multiplies down the tree, so 0.5 inside 0.5 gives 0.25, while a flag switched off here
    // cannot be switched on again further down.
    if (const CanvasGroup* g = Enabled<CanvasGroup>(object)) {
        alpha *= g->alpha;
        blocks = blocks && g->blocksRaycasts;
        interactable = interactable && g->interactable;
    }
    for (size_t i = 0; i < object.componentCount(); ++i) {
        auto* graphic = ComponentCast<Graphic>(object.component(i));
        if (graphic && graphic->IsAlive() && graphic->enabled())
            elements_.push_back({graphic, rect, alpha, blocks, interactable, canvasIndex});
    }
    for (size_t i = 0; i < object.childCount(); ++i)
        Walk(*object.child(i), rect, alpha, blocks, interactable, canvasIndex, false);
}

namespace {
// Four bars round the rect, outside it, kOutlineWidth canvas units thick.
constexpr float kOutlineWidth = 4.0f;
void EmitOutline(UiDrawList& list, const Graphic& graphic, const UiRect& r, float scale, float alpha) {
    Color c = graphic.outline();
    c.a *= alpha;
    if (c.a <= 0.0f) return;
    const float w = kOutlineWidth * scale;
    // The bottom and top bars take the corners and the side bars stop at the rect's edges, so a
    // translucent colour is not laid down twice. At scale 2 the bars are 8 thick, and a rect from
    // 0 to 100 gets a bottom bar from -8 to 108.
    list.AddQuad({{r.min.x - w, r.min.y - w}, {r.max.x + w, r.min.y}}, c, FillMethod::None, 1.0f);
    list.AddQuad({{r.min.x - w, r.max.y}, {r.max.x + w, r.max.y + w}}, c, FillMethod::None, 1.0f);
    list.AddQuad({{r.min.x - w, r.min.y}, {r.min.x, r.max.y}}, c, FillMethod::None, 1.0f);
    list.AddQuad({{r.max.x, r.min.y}, {r.max.x + w, r.max.y}}, c, FillMethod::None, 1.0f);
}
} // namespace

void UiLayout::Emit(UiDrawList& list) const {
    for (const CanvasEntry& c : canvases_) {
        const bool world = c.canvas->space == CanvasSpace::World;
        list.BeginCanvas(world, world ? c.canvas->WorldMatrix() : Mat4(1.0f));
        for (uint32_t i = c.first; i < c.first + c.count; ++i) {
            const Element& e = elements_[i];
            UiRect out{e.rect.min * c.scale, e.rect.max * c.scale};
            e.graphic->Emit(list, out, c.scale, e.alpha);
            EmitOutline(list, *e.graphic, out, c.scale, e.alpha);
        }
    }
}

size_t UiLayout::Raycast(Vec2 screenPoint, std::span<UiHit> out) const {
    size_t n = 0;
    for (size_t ci = canvases_.size(); ci-- > 0 && n < out.size();) {
        const CanvasEntry& c = canvases_[ci];
        if (!c.input) continue;
        // Rects are kept in canvas units, so at scale 2 a pointer at 300 is tested at 150.
        Vec2 p = screenPoint / c.scale;
        for (uint32_t i = c.first + c.count; i-- > c.first && n < out.size();) {
            const Element& e = elements_[i];
            if (!e.blocks || !e.graphic->IsAlive() || !e.graphic->Hit(p, e.rect)) continue;
            out[n++] = UiHit{e.graphic, c.canvas, e.interactable};
        }
    }
    return n;
}

bool UiLayout::RectOf(const GameObject& object, Vec2 screen, UiRect& out) {
    // Walk up to the root canvas, then place each object on the way back down.
    const GameObject* chain[64];
    size_t depth = 0;
    const Canvas* canvas = nullptr;
    for (const GameObject* o = &object; o && depth < 64; o = o->parent()) {
        chain[depth++] = o;
        if (const Canvas* c = o->GetComponent<Canvas>(); c && !c->IsNested()) {
            canvas = c;
            break;
        }
    }
    // The canvas must be among the first 64 objects of the chain, counting the object itself.
    if (!canvas) return false;
    UiRect r = canvas->RootRect(screen);
    const UiRect safe = canvas->SafeRect(screen);
    // The last entry of the chain is the canvas, whose rect r already holds, so placing starts one
    // below it. When the object is the canvas itself, nothing is placed.
    for (size_t i = depth - 1; i-- > 0;) r = Place(*chain[i], r, safe);
    float scale = canvas->space == CanvasSpace::Screen ? canvas->ScaleFactor(screen) : 1.0f;
    out = UiRect{r.min * scale, r.max * scale};
    return true;
}

} // namespace engine
