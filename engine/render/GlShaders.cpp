/*
 * GLSL text for two shader pairs, meshes and sprites, specialised by macros put in front when a
 * program is built. The sources carry no version line, so that must come first, then the
 * MATERIAL_*, CUTAWAY and size macros. CUTAWAY has to be defined for both mesh stages, since one
 * writes vCutaway and the other reads it. The mesh vertex stage moves, lights and flashes the
 * colour, in that order, so lighting cannot darken the flash; the fragment stage then applies the
 * cut-away and the material. The sprite vertex stage turns the fill amount into an edge direction
 * that its fragment stage tests points against.
 */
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
#ifdef CUTAWAY
// The line of sight from the eye (xyz) to the cut-away's target and its squared length (w).
uniform vec4 uCutawayLine;
uniform vec3 uEye;
// xyz: from the line of sight to the point, square to it; w: how far along the line (0 at the eye,
// 1 at the target). Each is linear in the world position, so interpolating them per vertex gives
// what the pixel would work out from its own position, at a fraction of the cost.
out vec4 vCutaway;
#endif
void main() {
    vec4 world = aWorld * vec4(aPosition, 1.0);
    vWorldPosition = world.xyz;
    vLocal = aPosition;
    vColor = aColor;
#ifdef CUTAWAY
    vec3 fromEye = world.xyz - uEye;
    float along = dot(fromEye, uCutawayLine.xyz) / uCutawayLine.w;
    vCutaway = vec4(fromEye - uCutawayLine.xyz * along, along);
#endif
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

// The cut-away runs first, so a discarded pixel skips the material work. With a radius of 2, see
// stays at 0.8 up to 1.1 units from the line and falls to 0 at 2; at 0.8 it drops the 13
// thresholds below it, so 3 pixels in 16 keep the wall faintly visible. Material branches exclude
// each other, and MATERIAL_TERRAIN works only together with MATERIAL_SURFACE. The interpolated
// normal merely picks the projection plane, so it needs no renormalising. Surface texels are
// doubled: 0.5 leaves the colour as it is. Terrain is half fogged at 27 units, midway between 12
// and 42.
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
// The material's own texture: one plain 2D texture per surface material samples at about half the
// cost of a layer of an array texture in the software rasteriser.
uniform sampler2D uSurface;
uniform vec3 uFog; // the colour far terrain fades into
uniform vec2 uFogCentre; // where the view's centre meets the ground (x, z): the fog rises away from it
#endif
#ifdef CUTAWAY
// Cut-away, built only into the programs of static geometry that rises above CUTAWAY_MIN_HEIGHT
// (the software rasteriser runs every branch of a shader for every pixel, so the floor, the
// terrain and the characters use programs without it): fragments standing between the eye and
// the target within uCutaway.w world units of the line between them turn see-through in a
// screen-door pattern. xyz: the target; w: the radius, more than 0.
in vec4 vCutaway;
uniform vec4 uCutaway;
uniform vec2 uCutawayAcross; // along the ground, unit length, from the eye's side towards the target

// The 4 x 4 ordered-dither threshold of a pixel, in (0, 1): the bits of x ^ y and y interleaved.
float Bayer4(vec2 p) {
    int x = int(p.x) & 3, y = int(p.y) & 3;
    int xy = x ^ y;
    int m = ((xy & 1) << 3) | ((y & 1) << 2) | (xy & 2) | (y >> 1);
    return (float(m) + 0.5) / 16.0;
}
#endif
out vec4 fragColor;

void main() {
    vec4 color = vColor;
#ifdef CUTAWAY
    // Only what stands on the camera's side of the target can hide it: seen from above, a wall
    // just behind the target's head is nearer the eye and near the line of sight too.
    float before = dot(uCutaway.xz - vWorldPosition.xz, uCutawayAcross); // world units towards the eye
    if (vWorldPosition.y > CUTAWAY_MIN_HEIGHT && vCutaway.w > 0.0 && before > 0.5) {
        float see = (1.0 - smoothstep(0.55 * uCutaway.w, uCutaway.w, length(vCutaway.xyz))) * 0.8;
        if (Bayer4(gl_FragCoord.xy) < see) discard;
    }
#endif
#if defined(MATERIAL_AIM_VISUAL)
    color.a *= clamp(_GlobalAimVisualAlpha.x, 0.0, 1.0);
    color.rgb = mix(color.rgb, vec3(1.0), 0.5 * clamp(_GlobalAimVisualAutoAim.x, 0.0, 1.0));
#elif defined(MATERIAL_SCROLLING_BACKGROUND)
    vec2 cell = floor((vWorldPosition.xz + _ParallaxPosition.xy) / 4.0);
    color.rgb *= mod(cell.x + cell.y, 2.0) < 0.5 ? 1.0 : 0.82;
#elif defined(MATERIAL_SURFACE)
    vec3 n = abs(vNormal);
    vec2 uv = n.y >= max(n.x, n.z) ? vWorldPosition.xz : (n.x >= n.z ? vWorldPosition.zy : vWorldPosition.xy);
    color.rgb *= texture(uSurface, uv / SURFACE_WORLD_SIZE).rgb * 2.0;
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
// zw the point's place on its quad from (0, 0) to (1, 1). Built twice: with SPRITE_TEXTURED for
// batches that bind a texture (all four modes), without it for those that do not (flat and disc
// only), since the software rasteriser would sample for every pixel of every branch.
const char* const kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
out vec4 vParams;
// A radial fill's edge, clockwise from twelve o'clock: the direction (sin, cos) of the fill's
// angle in xy, and z > 0.5 when more than half is filled; all 0 without a fill.
flat out vec3 vFillEdge;
const float kTau = 6.28318530718;
void main() {
    vUv = aUv;
    vColor = aColor;
    vParams = aParams;
    float angle = clamp(aParams.y, 0.0, 1.0) * kTau;
    vFillEdge = aParams.y >= 0.0 ? vec3(sin(angle), cos(angle), aParams.y > 0.5 ? 1.0 : 0.0) : vec3(0.0);
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// The mode arrives as an interpolated float, hence the rounding by 0.5. In a disc r is the squared
// distance, so the fade starts at about 0.84 of the radius. For glyphs, w is the field's change
// over one pixel: with w 0.2, texel values 0.4, 0.5 and 0.6 give coverage 0, 0.5 and 1. A fill of
// 0.25 has the edge (1, 0), so the point d = (0.3, 0.2) shows and (0.3, -0.2) is dropped. The edge
// is flat, taken from a single vertex, so all vertices of a quad must carry the same fill amount.
const char* const kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vParams;
flat in vec3 vFillEdge;
#ifdef SPRITE_TEXTURED
uniform sampler2D uTexture;
#endif
out vec4 fragColor;
void main() {
    vec4 color = vColor;
    int mode = int(vParams.x + 0.5);
    if (mode == 1) {
        vec2 d = vParams.zw * 2.0 - 1.0;
        float r = dot(d, d);
        if (r > 1.0) discard;
        color.a *= 1.0 - smoothstep(0.7, 1.0, r);
    }
#ifdef SPRITE_TEXTURED
    // One sample serves both modes that read the texture.
    vec4 texel = texture(uTexture, vUv);
    if (mode == 2) {
        // A glyph's distance field: the outline at 0.5, smoothed over about one screen pixel. The
        // field's change across a pixel comes from how many atlas pixels the screen pixel spans, not
        // from the field's own derivative: across a stroke thinner than two pixels that derivative
        // cancels out (both pixels of a quad read the same value either side of the ridge) and the
        // stroke would vanish.
        vec2 span = fwidth(vUv) * vec2(textureSize(uTexture, 0));
        float w = max(GLYPH_FIELD_PER_PIXEL * 0.5 * (span.x + span.y), 1e-4);
        color.a *= clamp((texel.r - 0.5) / w + 0.5, 0.0, 1.0);
    } else if (mode == 3) {
        color *= texel;
    }
#endif
    if (vParams.y >= 0.0) {
        // Radial fill: a point shows while its angle clockwise from twelve o'clock is no more than
        // the fill's, told by which side of the edge it lies on (and, past half, by the right half).
        vec2 d = vParams.zw - 0.5;
        bool withinEdge = vFillEdge.x * d.y - vFillEdge.y * d.x >= 0.0;
        bool shows = vFillEdge.z > 0.5 ? (d.x >= 0.0 || withinEdge) : (d.x >= 0.0 && withinEdge);
        if (!shows) discard;
    }
    if (color.a <= 0.0) discard;
    fragColor = color;
}
)";

} // namespace engine::glsl
