#pragma once
// Turns the JSON of a template or scene file into a Template: node data, component prototypes with
// their decoded values, nested templates copied in, and references resolved to node indices.
//
// A node:  {"name", "layer" (name or index), "tag", "active", "position", "rotation" (Euler degrees),
//           "scale", "components": [{"type": "...", "enabled": bool, <fields>}], "children": [node],
//           "template": "Prefabs/..." (copy that template here; the keys above then override or add),
//           "set": {"<ComponentType>": {<fields>}} (values for the copied template's root components)}
// A scene: {"objects": [node, ...]}
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "content/DecodeContext.h"

namespace engine {

class Template;
class TemplateLibrary;

class TemplateParser {
public:
    TemplateParser(DecodeContext& ctx, TemplateLibrary* library) : ctx_(ctx), library_(library) {}

    bool ParseTemplate(const nlohmann::json& doc, Template& out);
    bool ParseScene(const nlohmann::json& doc, Template& out);

    // Objects under objects, counting those copied from nested templates; the scene tree's
    // recursive walks stay far from the stack's end.
    static constexpr int kMaxObjectDepth = 256;

private:
    struct RawRef {
        int node;
        int component;
        PendingRef ref;
    };

    bool CheckDepth(const Template& t);
    bool ParseNode(const nlohmann::json& j, int parent, Template& t);
    bool ParseComponents(const nlohmann::json& j, int node, Template& t);
    bool ApplySet(const nlohmann::json& j, int node, Template& t);
    int CopyNested(const Template& nested, int parent, Template& t);
    void CollectRefs(int node, int component);
    bool ResolveRefs(Template& t, bool scene);
    int FindPath(const Template& t, const std::string& path, bool scene) const;

    DecodeContext& ctx_;
    TemplateLibrary* library_;
    std::vector<RawRef> refs_;
};

} // namespace engine
