#include "render/GlShaders.h"

namespace engine::glsl {

// Instanced meshes take colour, unlit, flash and the world matrix per instance; static batches feed
// colour and unlit per vertex and leave the world attributes at the identity.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUnlit; // x: 1 unlit; y: hit flash [0, 1], towards white
layout(location = 4) in mat4 aWorld;
uniform mat4 uViewProjection;
uniform vec3 uLightDirection; // towards the light, unit length
uniform vec3 uLightColor;     // colour times intensity
uniform vec3 uAmbient;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec3 vLocal;
out vec4 vColor;
void main() {
    vec4 world = aWorld * vec4(aPosition, 1.0);
    vWorldPosition = world.xyz;
    vLocal = aPosition;
    vColor = aColor;
    // The inverse transpose of a rotation-and-scale matrix, without inverting: scale the normal
    // by 1 / scale^2 per axis before the matrix.
    mat3 m = mat3(aWorld);
    vec3 scale2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vec3 normal = normalize(m * (aNormal / max(scale2, vec3(1e-12))));
    vNormal = normal;
#if defined(MATERIAL_STANDARD) || defined(MATERIAL_SURFACE)
    // Lit per vertex: the shapes are flat-faced and diffuse only, so per-pixel lighting would
    // look the same on flat faces and all but the same on round ones, at many times the cost in a
    // software rasteriser. Surfaces add their texture's detail per pixel.
    if (aUnlit.x < 0.5) {
        float diffuse = max(dot(normal, uLightDirection), 0.0);
        vColor.rgb *= uAmbient + uLightColor * diffuse;
    }
#endif
    vColor.rgb = mix(vColor.rgb, vec3(1.0), clamp(aUnlit.y, 0.0, 1.0));
    gl_Position = uViewProjection * world;
}
)";

const char* const kMeshFragment = R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec3 vLocal;
in vec4 vColor;
#ifdef MATERIAL_AIM_VISUAL
uniform vec4 _GlobalAimVisualAlpha;
uniform vec4 _GlobalAimVisualAutoAim;
#endif
#ifdef MATERIAL_SCROLLING_BACKGROUND
uniform vec4 _ParallaxPosition;
#endif
#ifdef MATERIAL_SURFACE
uniform sampler2DArray uSurface;
uniform vec3 uFog; // the colour far terrain fades into
uniform vec2 uFogCentre; // where the view's centre meets the ground (x, z): the fog rises away from it
#endif
// Cut-away: fragments of geometry standing between the eye and the target (xyz) within w world
// units of the line between them turn see-through in a screen-door pattern; w = 0 turns it off.
uniform vec4 uCutaway;
uniform vec3 uEye;
out vec4 fragColor;

float Bayer4(vec2 p) {
    int x = int(mod(p.x, 4.0)), y = int(mod(p.y, 4.0));
    int i = x + 4 * y;
    const float m[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0,
                                  3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
    return (m[i] + 0.5) / 16.0;
}

void main() {
    vec4 color = vColor;
    if (uCutaway.w > 0.0 && vWorldPosition.y > 0.15) {
        vec3 d = uCutaway.xyz - uEye;
        float len2 = dot(d, d);
        float t = dot(vWorldPosition - uEye, d) / max(len2, 1e-6);
        // Only what stands on the camera's side of the target can hide it: seen from above, a
        // wall just behind the target's head is nearer the eye and near the line of sight too.
        vec2 across = normalize(d.xz + vec2(1e-6));
        float before = dot(uCutaway.xz - vWorldPosition.xz, across); // world units towards the eye
        if (t > 0.0 && before > 0.5) {
            float r = length(vWorldPosition - (uEye + d * t));
            float see = (1.0 - smoothstep(0.55 * uCutaway.w, uCutaway.w, r)) * 0.8;
            if (Bayer4(gl_FragCoord.xy) < see) discard;
        }
    }
#if defined(MATERIAL_AIM_VISUAL)
    color.a *= clamp(_GlobalAimVisualAlpha.x, 0.0, 1.0);
    color.rgb = mix(color.rgb, vec3(1.0), 0.5 * clamp(_GlobalAimVisualAutoAim.x, 0.0, 1.0));
#elif defined(MATERIAL_SCROLLING_BACKGROUND)
    vec2 cell = floor((vWorldPosition.xz + _ParallaxPosition.xy) / 4.0);
    color.rgb *= mod(cell.x + cell.y, 2.0) < 0.5 ? 1.0 : 0.82;
#elif defined(MATERIAL_SURFACE)
    vec3 n = abs(vNormal);
    vec2 uv = n.y >= max(n.x, n.z) ? vWorldPosition.xz : (n.x >= n.z ? vWorldPosition.zy : vWorldPosition.xy);
    color.rgb *= texture(uSurface, vec3(uv / SURFACE_WORLD_SIZE, SURFACE_LAYER)).rgb * 2.0;
#ifdef MATERIAL_TERRAIN
    float fog = smoothstep(12.0, 42.0, length(vWorldPosition.xz - uFogCentre));
    color.rgb = mix(color.rgb, uFog, fog);
#endif
#elif defined(MATERIAL_BLOB_SHADOW)
    float r = length(vLocal.xy) * 2.0;
    color.a *= 1.0 - smoothstep(0.35, 1.0, r);
    if (color.a <= 0.004) discard;
#endif
    fragColor = color;
}
)";

// Particles, ribbons, world text and the UI. params: x the mode (0 flat colour, 1 disc cut from the
// quad, 2 a glyph from the font's distance field, 3 RGBA texture), y the radial fill amount (negative: no fill),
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
        // A glyph's distance field: the outline at 0.5, smoothed over about one screen pixel.
        float d = texture(uTexture, vUv).r;
        float w = max(fwidth(d), 1e-4);
        color.a *= clamp((d - 0.5) / w + 0.5, 0.0, 1.0);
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
