/*
 * Builds a Template from parsed JSON by walking the nodes recursively and appending each to one
 * flat array, parents before children. ParseNode adds an empty node or copies a nested template,
 * then applies the node's own keys, its components and its children. References met while decoding
 * are gathered in refs_ and resolved to node indices only after the whole tree exists, because a
 * path may name an object that comes later. Errors go to the shared DecodeContext, whose scopes
 * track the JSON location, and the first one ends the parse with false.
 */
#include "content/TemplateParser.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "content/FieldCodec.h"
#include "content/Template.h"
#include "content/TemplateLibrary.h"
#include "content/TypeBuilder.h"
#include "content/TypeRegistry.h"
#include "core/LayerNames.h"
#include "math/Rotation.h"

namespace engine {
namespace {

// Each key that ParseNode reads must be listed here, or a node using it is refused before it is
// read.
constexpr const char* kNodeKeys[] = {"name",  "layer",      "tag",      "active",   "position", "rotation",
                                     "scale", "components", "children", "template", "set"};

bool IsNodeKey(const std::string& key) {
    for (const char* k : kNodeKeys)
        if (key == k) return true;
    return false;
}

} // namespace

// Expects an empty out: the root then takes index 0, whether it is a plain node or a copied
// template. The depth is checked before references are resolved.
bool TemplateParser::ParseTemplate(const nlohmann::json& doc, Template& out) {
    if (!doc.is_object()) return FieldCodec::Expected(doc, "an object (the template's root node)", ctx_);
    if (!ParseNode(doc, -1, out)) return false;
    out.roots_.push_back(0);
    return CheckDepth(out) && ResolveRefs(out, false);
}

bool TemplateParser::ParseScene(const nlohmann::json& doc, Template& out) {
    if (!doc.is_object()) return FieldCodec::Expected(doc, "an object with \"objects\"", ctx_);
    // Unknown keys are refused before "objects" is looked up, so a misspelled key is named in the
    // error instead of being reported as a missing array.
    for (const auto& [key, value] : doc.items())
        if (key != "objects") {
            DecodeScope scope(ctx_, key);
            return ctx_.Fail(fmt::format("unknown scene key '{}' (a scene has \"objects\")", key));
        }
    const auto objects = doc.find("objects");
    if (objects == doc.end()) return ctx_.Fail("a scene needs an \"objects\" array");
    DecodeScope scope(ctx_, "objects");
    if (!objects->is_array()) return FieldCodec::Expected(*objects, "an array of objects", ctx_);
    for (size_t i = 0; i < objects->size(); ++i) {
        DecodeScope item(ctx_, i);
        if (!(*objects)[i].is_object()) return FieldCodec::Expected((*objects)[i], "an object node", ctx_);
        // The next free index is the one ParseNode will give this object. If the first object has
        // two children and takes nodes 0 to 2, the second root is 3. An empty array gives a scene
        // with no roots.
        out.roots_.push_back(static_cast<int>(out.nodes_.size()));
        if (!ParseNode((*objects)[i], -1, out)) return false;
    }
    return CheckDepth(out) && ResolveRefs(out, true);
}

// Measures the finished tree, since a nested template may be shallow enough by itself but too deep
// where it is copied. One whose deepest object is 200 below its root, placed under an object at
// depth 100, reaches 101 + 200 = 301 and fails.
bool TemplateParser::CheckDepth(const Template& t) {
    // Nodes are stored parents first, so one pass gives every depth.
    std::vector<int> depth(t.nodes_.size(), 0);
    for (size_t i = 0; i < t.nodes_.size(); ++i) {
        const int parent = t.nodes_[i].parent;
        depth[i] = parent < 0 ? 0 : depth[static_cast<size_t>(parent)] + 1;
        // Roots have depth 0, so depth 256 is still accepted and 257 is not.
        if (depth[i] > kMaxObjectDepth)
            return ctx_.Fail(fmt::format("objects nest more than {} levels deep (with the templates they copy)",
                                         kMaxObjectDepth));
    }
    return true;
}

// Appends one node and its subtree to t. On failure t is left partly filled, and the caller must
// discard it, as LoadEntry does.
bool TemplateParser::ParseNode(const nlohmann::json& j, int parent, Template& t) {
    for (const auto& [key, value] : j.items())
        if (!IsNodeKey(key)) {
            DecodeScope scope(ctx_, key);
            return ctx_.Fail(fmt::format("unknown object key '{}'", key));
        }

    int index;
    if (auto nested = j.find("template"); nested != j.end()) {
        DecodeScope scope(ctx_, "template");
        if (!nested->is_string()) return FieldCodec::Expected(*nested, "a template resource path", ctx_);
        if (!library_) return ctx_.Fail("templates cannot be nested here");
        // May load another file through a parser and context of its own, so this parser's refs_
        // are not touched.
        const TemplateEntry* entry = library_->Require(nested->get<std::string>(), ctx_);
        if (!entry) return false;
        // A Loading entry means that template is being parsed further up the call chain, so its
        // tree is incomplete and copying it would never end. A TemplateRef field may point to such
        // an entry, because it copies nothing.
        if (entry->state == TemplateEntry::State::Loading)
            return ctx_.Fail(fmt::format("template '{}' includes itself", entry->path));
        index = CopyNested(*entry->content, parent, t);
    } else {
        if (j.contains("set")) {
            DecodeScope scope(ctx_, "set");
            return ctx_.Fail("\"set\" only applies to a node copied from a \"template\"");
        }
        // Nodes are named by index, which stays right when the array grows and moves.
        index = static_cast<int>(t.nodes_.size());
        t.nodes_.emplace_back();
        t.nodes_.back().parent = parent;
    }

    // Pointers into nodes_ go stale as children are appended, so fields are written by index.
    auto node = [&t, index]() -> TemplateNode& { return t.nodes_[static_cast<size_t>(index)]; };
    // Each key below is optional. When it is absent, the node keeps the copied template's value
    // or, for a plain node, the default from TemplateNode.
    if (auto it = j.find("name"); it != j.end()) {
        DecodeScope scope(ctx_, "name");
        if (!FieldCodec::Decode(*it, node().name, ctx_)) return false;
    }
    if (auto it = j.find("layer"); it != j.end()) {
        DecodeScope scope(ctx_, "layer");
        // A string is looked up as a layer name, and a negative result means no such layer.
        // Anything else is decoded as an index and must be below LayerNames::kCount.
        if (it->is_string()) {
            const int layer = LayerNames::NameToLayer(it->get<std::string>());
            if (layer < 0) return ctx_.Fail(fmt::format("unknown layer '{}'", it->get<std::string>()));
            node().layer = layer;
        } else {
            int layer = 0;
            if (!FieldCodec::Decode(*it, layer, ctx_)) return false;
            if (layer < 0 || layer >= LayerNames::kCount) return ctx_.Fail("a layer index is in [0, 31]");
            node().layer = layer;
        }
    }
    if (auto it = j.find("tag"); it != j.end()) {
        DecodeScope scope(ctx_, "tag");
        if (!FieldCodec::Decode(*it, node().tag, ctx_)) return false;
    }
    if (auto it = j.find("active"); it != j.end()) {
        DecodeScope scope(ctx_, "active");
        if (!FieldCodec::Decode(*it, node().active, ctx_)) return false;
    }
    if (auto it = j.find("position"); it != j.end()) {
        DecodeScope scope(ctx_, "position");
        if (!FieldCodec::Decode(*it, node().position, ctx_)) return false;
    }
    if (auto it = j.find("rotation"); it != j.end()) {
        DecodeScope scope(ctx_, "rotation");
        if (!FieldCodec::Decode(*it, node().rotation, ctx_)) return false;
    }
    if (auto it = j.find("scale"); it != j.end()) {
        DecodeScope scope(ctx_, "scale");
        if (!FieldCodec::Decode(*it, node().scale, ctx_)) return false;
    }
    // Applied before this node's own components are added, so "set" can match only components that
    // came with the copied template.
    if (auto it = j.find("set"); it != j.end()) {
        DecodeScope scope(ctx_, "set");
        if (!ApplySet(*it, index, t)) return false;
    }
    if (auto it = j.find("components"); it != j.end()) {
        DecodeScope scope(ctx_, "components");
        if (!ParseComponents(*it, index, t)) return false;
    }
    // Parsed last, after the node's own components. For a copied template these children are added
    // to the ones it brought along and replace none of them.
    if (auto it = j.find("children"); it != j.end()) {
        DecodeScope scope(ctx_, "children");
        if (!it->is_array()) return FieldCodec::Expected(*it, "an array of objects", ctx_);
        // Children of a copied template go after its whole subtree, which keeps subtrees contiguous.
        for (size_t i = 0; i < it->size(); ++i) {
            DecodeScope item(ctx_, i);
            if (!(*it)[i].is_object()) return FieldCodec::Expected((*it)[i], "an object node", ctx_);
            if (!ParseNode((*it)[i], index, t)) return false;
        }
    }
    return true;
}

// Adds components in file order, after those a copied template already put on the node. The
// position in that list is the component index that bindings use.
bool TemplateParser::ParseComponents(const nlohmann::json& j, int node, Template& t) {
    if (!j.is_array()) return FieldCodec::Expected(j, "an array of components", ctx_);
    for (size_t i = 0; i < j.size(); ++i) {
        DecodeScope item(ctx_, i);
        const nlohmann::json& c = j[i];
        if (!c.is_object()) return FieldCodec::Expected(c, "a component object", ctx_);
        const auto typeIt = c.find("type");
        if (typeIt == c.end() || !typeIt->is_string()) return ctx_.Fail("a component needs a \"type\" name");
        const ComponentType* type = ctx_.registry().Find(typeIt->get<std::string>());
        if (!type) {
            DecodeScope scope(ctx_, "type");
            return ctx_.Fail(fmt::format("unknown component type '{}'", typeIt->get<std::string>()));
        }
        TemplateComponent tc;
        tc.type = type;
        tc.prototype = type->create();
        // "type" and "enabled" belong to the component entry and not to the type's fields, so they
        // are taken out before DecodeFields sees the rest.
        nlohmann::json fields = nlohmann::json::object();
        for (const auto& [key, value] : c.items()) {
            if (key == "type") continue;
            if (key == "enabled") {
                DecodeScope scope(ctx_, key);
                if (!FieldCodec::Decode(value, tc.enabled, ctx_)) return false;
                continue;
            }
            fields[key] = value;
        }
        if (!DecodeFields(fields, tc.prototype.get(), type->fields, type->name.c_str(), ctx_)) return false;
        auto& components = t.nodes_[static_cast<size_t>(node)].components;
        components.push_back(std::move(tc));
        // Taken straight after the decode, while the pending references in the context belong to
        // this component alone. The index is that of the component just pushed.
        CollectRefs(node, static_cast<int>(components.size()) - 1);
    }
    return true;
}

// Overrides values on the root of a copied template, found by component type name. If the root has
// two components of one type, only the first is reached.
bool TemplateParser::ApplySet(const nlohmann::json& j, int node, Template& t) {
    if (!j.is_object()) return FieldCodec::Expected(j, "an object of component types", ctx_);
    auto& components = t.nodes_[static_cast<size_t>(node)].components;
    for (const auto& [typeName, fields] : j.items()) {
        DecodeScope scope(ctx_, typeName);
        int found = -1;
        for (size_t i = 0; i < components.size() && found < 0; ++i)
            if (components[i].type->name == typeName) found = static_cast<int>(i);
        if (found < 0) return ctx_.Fail(fmt::format("the copied template has no '{}' component on its root", typeName));
        TemplateComponent& tc = components[static_cast<size_t>(found)];
        // Decodes over the copied prototype. All keys go to DecodeFields here, "enabled" included,
        // since nothing is split off as in ParseComponents.
        if (!DecodeFields(fields, tc.prototype.get(), tc.type->fields, tc.type->name.c_str(), ctx_)) return false;
        // A path given in "set" is resolved with this file's other references, so it starts at the
        // outer template's root and not at the copied one. Its binding is appended after the
        // copied ones, which stay in the list.
        CollectRefs(node, found);
    }
    return true;
}

// Appends a copy of the nested tree and returns the index of its root. The nested template must
// have a root; ParseTemplate gives it one, at index 0.
int TemplateParser::CopyNested(const Template& nested, int parent, Template& t) {
    const int base = static_cast<int>(t.nodes_.size());
    // Shifts every index by the same amount. With 5 nodes already in t and a nested root at 0, the
    // offset is 5, so nested node 2 with parent 1 becomes node 7 with parent 6.
    const int offset = base - nested.roots_.front();
    for (size_t i = static_cast<size_t>(nested.roots_.front()); i < nested.nodes_.size(); ++i) {
        const TemplateNode& src = nested.nodes_[i];
        TemplateNode copy;
        copy.name = src.name;
        copy.layer = src.layer;
        copy.tag = src.tag;
        copy.active = src.active;
        copy.position = src.position;
        copy.rotation = src.rotation;
        copy.scale = src.scale;
        // Only the copied root gets the new parent; the other parents lie inside the copied range
        // and are shifted.
        copy.parent = i == static_cast<size_t>(nested.roots_.front()) ? parent : src.parent + offset;
        for (const TemplateComponent& tc : src.components) {
            TemplateComponent c;
            c.type = tc.type;
            c.enabled = tc.enabled;
            // A fresh prototype is made and filled, so that "set" changes this copy and not the
            // cached template, which others may copy too.
            c.prototype = tc.type->create();
            tc.type->CopyFields(*tc.prototype, *c.prototype);
            copy.components.push_back(std::move(c));
        }
        t.nodes_.push_back(std::move(copy));
    }
    // These references were resolved when the nested template loaded, so they only need shifting
    // and still point inside the copy.
    for (const TemplateBinding& b : nested.bindings_) {
        TemplateBinding copy = b;
        copy.node += offset;
        for (int& target : copy.targets) target += offset;
        t.bindings_.push_back(std::move(copy));
    }
    return base;
}

// Ties the references pending in the context to one component. It must run after each DecodeFields
// and before the next, or they would be credited to the wrong component.
void TemplateParser::CollectRefs(int node, int component) {
    for (PendingRef& ref : ctx_.TakePending()) refs_.push_back(RawRef{node, component, std::move(ref)});
}

// Returns the node index for a path, or -1. In a template the path starts below the root, so an
// empty path is the root itself and the root's name is not part of it. In a scene the first
// segment names a top-level object, and an empty path finds nothing.
int TemplateParser::FindPath(const Template& t, const std::string& path, bool scene) const {
    std::vector<std::string_view> segments;
    std::string_view rest(path);
    // The segments are views into path, which outlives them. A trailing slash adds no segment:
    // "Body/" gives just "Body".
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        segments.push_back(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    int current = -1;
    size_t first = 0;
    if (scene) {
        if (segments.empty()) return -1;
        for (int root : t.roots_)
            if (t.nodes_[static_cast<size_t>(root)].name == segments[0]) {
                current = root;
                break;
            }
        first = 1;
    } else {
        current = t.roots_.empty() ? -1 : t.roots_.front();
    }
    // Goes down one level per segment. For "Body/Gun" in a template it finds a child of node 0
    // named "Body", then a child of that node named "Gun". Among siblings with the same name, the
    // first stored wins.
    for (size_t s = first; s < segments.size() && current >= 0; ++s) {
        if (segments[s].empty() || segments[s] == ".") continue;
        int next = -1;
        // Children are stored after their parent, so the search can start just past the current
        // node.
        for (size_t i = static_cast<size_t>(current) + 1; i < t.nodes_.size() && next < 0; ++i)
            if (t.nodes_[i].parent == current && t.nodes_[i].name == segments[s]) next = static_cast<int>(i);
        current = next;
    }
    return current;
}

// Turns each gathered reference into a binding with node indices. The tree must be complete by
// now, and the order of paths is kept in targets. A reference without paths still gets a binding,
// with no targets.
bool TemplateParser::ResolveRefs(Template& t, bool scene) {
    for (RawRef& raw : refs_) {
        TemplateBinding binding;
        binding.node = raw.node;
        binding.component = raw.component;
        for (const std::string& path : raw.ref.paths) {
            const int target = FindPath(t, path, scene);
            if (target < 0) {
                // The JSON scopes of the field closed long ago, so the error uses the location
                // saved with the reference.
                ctx_.FailAt(raw.ref.pointer,
                            fmt::format("'{}' names no object in this {}", path, scene ? "scene" : "template"));
                return false;
            }
            // When the reference has a type test, it is given the target's prototypes, since no
            // real objects exist yet. A wrong target thus fails the load and not a later
            // instantiation.
            if (raw.ref.accepts) {
                std::vector<Component*> prototypes;
                for (const TemplateComponent& tc : t.nodes_[static_cast<size_t>(target)].components)
                    prototypes.push_back(tc.prototype.get());
                if (!raw.ref.accepts(prototypes)) {
                    ctx_.FailAt(raw.ref.pointer,
                                fmt::format("object '{}' has no component of the referenced type", path));
                    return false;
                }
            }
            binding.targets.push_back(target);
        }
        // The function is moved out, so a RawRef can be resolved only once; the list is cleared
        // after the loop.
        binding.bind = std::move(raw.ref.bind);
        t.bindings_.push_back(std::move(binding));
    }
    refs_.clear();
    return true;
}

} // namespace engine
