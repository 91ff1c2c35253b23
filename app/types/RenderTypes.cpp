/*
 * Lets content name and fill the rendering components. Each Describe function pairs string keys
 * with pointers to members, which ties a key to its field at compile time, and RegisterRenderTypes
 * hands those functions to the registry together with the component names. The same call registers
 * the enums, ahead of the components, so that text such as "Sphere" stands for an enumerator.
 * Everything but that entry point sits in the unnamed namespace, and the registry passed in is the
 * only state changed.
 */
#include "types/RenderTypes.h"

#include "content/TypeRegistry.h"
#include <string>
#include <utility>
#include <vector>

#include "render/BlobShadow.h"
#include "render/CameraComponent.h"
#include "render/Material.h"
#include "render/LineRenderer.h"
#include "render/MeshRenderer.h"
#include "render/ParticleSystem.h"
#include "render/RenderSettings.h"
#include "render/TrailRenderer.h"
#include "render/WorldTextRenderer.h"

using namespace engine;

namespace {

// A key is a spelling of its own: renaming the C++ member leaves content as it is, while renaming
// the string changes what content must write.
void DescribeMeshRenderer(TypeBuilder<MeshRenderer>& t) {
    t.Field("mesh", &MeshRenderer::mesh);
    t.Field("color", &MeshRenderer::color);
    t.Field("material", &MeshRenderer::material);
    t.Field("unlit", &MeshRenderer::unlit);
    t.Field("flash", &MeshRenderer::flash);
}

void DescribeCamera(TypeBuilder<CameraComponent>& t) {
    t.Field("fieldOfView", &CameraComponent::fieldOfView);
    t.Field("nearClip", &CameraComponent::nearClip);
    t.Field("farClip", &CameraComponent::farClip);
}

// The points of a line are set by the code that draws it (tracers, beams), not by content.
void DescribeLineRenderer(TypeBuilder<LineRenderer>& t) {
    t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
    t.Field("startWidth", &LineRenderer::startWidth);
    t.Field("endWidth", &LineRenderer::endWidth);
    t.Field("startColor", &LineRenderer::startColor);
    t.Field("endColor", &LineRenderer::endColor);
    t.Field("widthMultiplier", &LineRenderer::widthMultiplier);
}

void DescribeTrailRenderer(TypeBuilder<TrailRenderer>& t) {
    t.Field("time", &TrailRenderer::time);
    t.Field("minVertexDistance", &TrailRenderer::minVertexDistance);
    t.Field("startWidth", &TrailRenderer::startWidth);
    t.Field("endWidth", &TrailRenderer::endWidth);
    t.Field("startColor", &TrailRenderer::startColor);
    t.Field("endColor", &TrailRenderer::endColor);
    t.Field("emitting", &TrailRenderer::emitting);
    // A trail needs two points to form one segment, so 2 is the smallest useful count.
    t.Field("maxPoints", &TrailRenderer::maxPoints).Range(2, 1024);
}

void DescribeParticleSystem(TypeBuilder<ParticleSystem>& t) {
    // The particle count carries declared limits, unlike the other fields here; 0 lies outside
    // them.
    t.Field("maxParticles", &ParticleSystem::maxParticles).Range(1, 4096);
    t.Field("emissionRate", &ParticleSystem::emissionRate);
    t.Field("startLifetime", &ParticleSystem::startLifetime);
    t.Field("startSpeed", &ParticleSystem::startSpeed);
    t.Field("speedVariation", &ParticleSystem::speedVariation);
    t.Field("spreadAngle", &ParticleSystem::spreadAngle);
    t.Field("gravity", &ParticleSystem::gravity);
    t.Field("startSize", &ParticleSystem::startSize);
    t.Field("endSize", &ParticleSystem::endSize);
    t.Field("startColor", &ParticleSystem::startColor);
    t.Field("endColor", &ParticleSystem::endColor);
    t.Field("shape", &ParticleSystem::shape);
    t.Field("playing", &ParticleSystem::playing);
    t.Field("burstCount", &ParticleSystem::burstCount);
    t.Field("rateOverDistance", &ParticleSystem::rateOverDistance);
    t.Field("sheet", &ParticleSystem::sheet);
    t.Field("sheetFrame", &ParticleSystem::sheetFrame);
}

void DescribeBlobShadow(TypeBuilder<BlobShadow>& t) {
    t.Field("radius", &BlobShadow::radius);
    t.Field("opacity", &BlobShadow::opacity);
    t.Field("groundHeight", &BlobShadow::groundHeight);
    t.Field("fadeHeight", &BlobShadow::fadeHeight);
}

// The light and clear colour values are registered the same way as a component, so content
// supplies them like those of a mesh or camera.
void DescribeRenderSettings(TypeBuilder<RenderSettings>& t) {
    t.Field("lightDirection", &RenderSettings::lightDirection);
    t.Field("lightColor", &RenderSettings::lightColor);
    t.Field("lightIntensity", &RenderSettings::lightIntensity);
    t.Field("ambient", &RenderSettings::ambient);
    t.Field("clearColor", &RenderSettings::clearColor);
}

void DescribeWorldText(TypeBuilder<WorldTextRenderer>& t) {
    t.Field("text", &WorldTextRenderer::text);
    t.Field("size", &WorldTextRenderer::size);
    t.Field("color", &WorldTextRenderer::color);
    t.Field("pivot", &WorldTextRenderer::pivot);
}

} // namespace

void RegisterRenderTypes(TypeRegistry& registry) {
    // A new primitive needs a pair here as well as an enumerator before content can name it.
    registry.RegisterEnum<PrimitiveMesh>("PrimitiveMesh", {{"Box", PrimitiveMesh::Box},
                                                           {"Sphere", PrimitiveMesh::Sphere},
                                                           {"Cylinder", PrimitiveMesh::Cylinder},
                                                           {"Capsule", PrimitiveMesh::Capsule},
                                                           {"Plane", PrimitiveMesh::Plane},
                                                           {"Quad", PrimitiveMesh::Quad}});
    {
        // The material names are generated rather than listed: MaterialName supplies the text for
        // each id, so a material added within kMaterialCount reaches content with no edit here.
        // The block keeps the temporary list local to this one registration.
        std::vector<std::pair<std::string, MaterialId>> materials;
        // Relies on MaterialId values running without gaps from zero: with a count of 3 the casts
        // give ids 0, 1 and 2. An enumerator numbered outside that span would get no name in
        // content.
        for (int i = 0; i < kMaterialCount; ++i) {
            const auto id = static_cast<MaterialId>(i);
            // Builds an owned string, so the list does not depend on the storage behind
            // MaterialName's result.
            materials.emplace_back(std::string(MaterialName(id)), id);
        }
        registry.RegisterEnum<MaterialId>("Material", materials);
    }
    registry.RegisterEnum<ParticleShape>("ParticleShape",
                                         {{"Disc", ParticleShape::Disc}, {"Square", ParticleShape::Square}});
    registry.Register<MeshRenderer>("MeshRenderer", &DescribeMeshRenderer);
    // The content name differs from the class name here, and again for "WorldText" below, so
    // searching content for CameraComponent or WorldTextRenderer will not find their uses.
    registry.Register<CameraComponent>("Camera", &DescribeCamera);
    registry.Register<LineRenderer>("LineRenderer", &DescribeLineRenderer);
    registry.Register<TrailRenderer>("TrailRenderer", &DescribeTrailRenderer);
    registry.Register<ParticleSystem>("ParticleSystem", &DescribeParticleSystem);
    registry.Register<WorldTextRenderer>("WorldText", &DescribeWorldText);
    registry.Register<RenderSettings>("RenderSettings", &DescribeRenderSettings);
    registry.Register<BlobShadow>("BlobShadow", &DescribeBlobShadow);
}
