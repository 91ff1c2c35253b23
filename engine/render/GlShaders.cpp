#include "render/GlShaders.h"

namespace engine::glsl {

// Instanced meshes take colour, unlit and the world matrix per instance; static batches feed colour
// and unlit per vertex and leave the world attributes at the identity.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aUnlit;
layout(location = 4) in mat4 aWorld;
uniform mat4 uViewProjection;
uniform vec3 uLightDirection; // towards the light, unit length
uniform vec3 uLightColor;     // colour times intensity
uniform vec3 uAmbient;
out vec3 vWorldPosition;
out vec4 vColor;
void main() {
    vec4 world = aWorld * vec4(aPosition, 1.0);
    vWorldPosition = world.xyz;
    vColor = aColor;
#ifdef MATERIAL_STANDARD
    // Lit per vertex: the shapes are flat-coloured and diffuse only, so per-pixel lighting would
    // look the same on flat faces and all but the same on round ones, at many times the cost in a
    // software rasteriser. The inverse transpose of a rotation-and-scale matrix, without
    // inverting: scale the normal by 1 / scale^2 per axis before the matrix.
    if (aUnlit < 0.5) {
        mat3 m = mat3(aWorld);
        vec3 scale2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
        vec3 normal = normalize(m * (aNormal / max(scale2, vec3(1e-12))));
        float diffuse = max(dot(normal, uLightDirection), 0.0);
        vColor.rgb *= uAmbient + uLightColor * diffuse;
    }
#endif
    gl_Position = uViewProjection * world;
}
)";

const char* const kMeshFragment = R"(
in vec3 vWorldPosition;
in vec4 vColor;
#ifdef MATERIAL_AIM_VISUAL
uniform vec4 _GlobalAimVisualAlpha;
uniform vec4 _GlobalAimVisualAutoAim;
#endif
#ifdef MATERIAL_SCROLLING_BACKGROUND
uniform vec4 _ParallaxPosition;
#endif
out vec4 fragColor;
void main() {
    vec4 color = vColor;
#if defined(MATERIAL_AIM_VISUAL)
    color.a *= clamp(_GlobalAimVisualAlpha.x, 0.0, 1.0);
    color.rgb = mix(color.rgb, vec3(1.0), 0.5 * clamp(_GlobalAimVisualAutoAim.x, 0.0, 1.0));
#elif defined(MATERIAL_SCROLLING_BACKGROUND)
    vec2 cell = floor((vWorldPosition.xz + _ParallaxPosition.xy) / 4.0);
    color.rgb *= mod(cell.x + cell.y, 2.0) < 0.5 ? 1.0 : 0.82;
#endif
    fragColor = color;
}
)";

// Particles, ribbons, world text and the UI. params: x the mode (0 flat colour, 1 disc cut from the
// quad, 2 alpha from the glyph atlas, 3 RGBA texture), y the radial fill amount (negative: no fill),
// zw the point's place on its quad from (0, 0) to (1, 1).
const char* const kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
out vec4 vParams;
void main() {
    vUv = aUv;
    vColor = aColor;
    vParams = aParams;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

const char* const kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vParams;
uniform sampler2D uTexture;
out vec4 fragColor;
const float kTau = 6.28318530718;
void main() {
    vec4 color = vColor;
    int mode = int(vParams.x + 0.5);
    if (mode == 1) {
        vec2 d = vParams.zw * 2.0 - 1.0;
        float r = dot(d, d);
        if (r > 1.0) discard;
        color.a *= 1.0 - smoothstep(0.7, 1.0, r);
    } else if (mode == 2) {
        color.a *= texture(uTexture, vUv).r;
    } else if (mode == 3) {
        color *= texture(uTexture, vUv);
    }
    if (vParams.y >= 0.0) {
        // Clockwise from twelve o'clock.
        vec2 d = vParams.zw - 0.5;
        float angle = atan(d.x, d.y);
        if (angle < 0.0) angle += kTau;
        if (angle > vParams.y * kTau) discard;
    }
    if (color.a <= 0.0) discard;
    fragColor = color;
}
)";

} // namespace engine::glsl
