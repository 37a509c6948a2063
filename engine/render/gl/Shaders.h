// Private to engine/render: GLSL ES 3.00 sources of the renderer's programs.
#pragma once

namespace engine::gl::shaders {

// Instance attributes: the model matrix at 3..6, the material's colour at 7 and emission at 8
// (so objects of one mesh in different materials are one draw). Normals use the model's cofactor matrix, the inverse transpose
// times the determinant: perpendicular under non-uniform scale, and the fragment shader
// normalises away the length. A flattened object (zero determinant) keeps its plain matrix.
inline constexpr const char* WORLD_VS = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in mat4 aModel;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aEmission;  // w: 1 for an unlit material
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vNormal;
out vec4 vLightPosition;
out vec3 vWorld;
flat out vec4 vColor;
flat out vec4 vEmission;
void main() {
    vColor = aColor;
    vEmission = aEmission;
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    mat3 m = mat3(aModel);
    vec3 c0 = cross(m[1], m[2]);
    float det = dot(m[0], c0);
    vNormal = abs(det) > 1e-12 ? mat3(c0, cross(m[2], m[0]), cross(m[0], m[1])) * (sign(det) * aNormal)
                               : m * aNormal;
    vLightPosition = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

// The world's fragment shader is built in variants, each with only the work its frame needs:
// a software rasteriser runs both sides of every branch (even on a uniform), so a path left
// in the source costs every fragment. WORLD_FS_HEADER comes first with SHADOWS (lit surfaces
// read the shadow map) and FOG (distance fog) defined to 0 or 1, then WORLD_FS. Lit and unlit
// objects share a variant (the instance says which it is), so one mesh is one draw; unlit ones
// are few (effects, markers) and pay for the lighting they throw away.
inline constexpr const char* WORLD_FS_HEADER = "#version 300 es\n";

inline constexpr const char* WORLD_FS = R"(
precision highp float;
precision highp sampler2DShadow;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform sampler2DShadow uShadowMap;
// The map holds part of the light's grid: uShadowRect.xy scales the grid's 0..1 onto it and
// .zw moves it there; uShadowTexel is one of its texels.
uniform vec4 uShadowRect;
uniform vec2 uShadowTexel;
// Fog: the camera's position, (start, 1 / (end - start)) and its colour.
uniform vec3 uCameraPosition;
uniform vec2 uFog;
uniform vec3 uFogColor;
in vec3 vNormal;
in vec4 vLightPosition;
in vec3 vWorld;
flat in vec4 vColor;
flat in vec4 vEmission;
out vec4 oColor;

// The distance is taken per fragment: long faces (a course's ground) span the whole fog range.
vec3 Fogged(vec3 c) {
#if FOG
    float f = clamp((distance(vWorld, uCameraPosition) - uFog.x) * uFog.y, 0.0, 1.0);
    return mix(c, uFogColor, f * f * (3.0 - 2.0 * f));
#else
    return c;
#endif
}

#if SHADOWS
float Lit(float nDotL) {
    vec3 p = vLightPosition.xyz / vLightPosition.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
    float bias = mix(0.0025, 0.0006, nDotL);
    // A 3x3-texel tent filter from four filtered (2x2 compare) taps: each tap is placed and
    // weighted from where the point falls within its texel, so the edge fades in a smooth curve
    // as the point moves (the square of even taps it replaces fades in straight pieces that show
    // every texel of the map as a step). It reads texels whose centres lie within two texels of
    // the point.
    float z = p.z - bias;
    vec2 texel = (p.xy * uShadowRect.xy + uShadowRect.zw) / uShadowTexel;
    vec2 base = floor(texel + 0.5);
    vec2 f = texel + 0.5 - base;
    vec2 w0 = 3.0 - 2.0 * f, w1 = 1.0 + 2.0 * f;
    vec2 o0 = (2.0 - f) / w0 - 1.0, o1 = f / w1 + 1.0;
    base -= 0.5;
    float sum = w0.x * w0.y * texture(uShadowMap, vec3((base + vec2(o0.x, o0.y)) * uShadowTexel, z));
    sum += w1.x * w0.y * texture(uShadowMap, vec3((base + vec2(o1.x, o0.y)) * uShadowTexel, z));
    sum += w0.x * w1.y * texture(uShadowMap, vec3((base + vec2(o0.x, o1.y)) * uShadowTexel, z));
    sum += w1.x * w1.y * texture(uShadowMap, vec3((base + vec2(o1.x, o1.y)) * uShadowTexel, z));
    return sum * (1.0 / 16.0);
}
#endif

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float nDotL = max(dot(n, uToLight), 0.0);
    float light = nDotL;
#if SHADOWS
    if (nDotL > 0.0) light *= Lit(nDotL);
#endif
    vec3 lit = vColor.rgb * (uAmbient + uLightColor * light) + vEmission.rgb;
    vec3 unlit = vColor.rgb + vEmission.rgb;
    oColor = vec4(Fogged(vEmission.w > 0.5 ? unlit : lit), vColor.a);
}
)";

// Sky: one triangle over the whole frame at the far plane, drawn after the opaque meshes so only
// uncovered pixels are shaded. uForward/uRight/uUp span the view (right and up scaled to the
// frustum's edges), so each pixel knows its world direction and its elevation above the horizon.
inline constexpr const char* SKY_VS = R"(#version 300 es
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* SKY_FS = R"(#version 300 es
precision highp float;
uniform vec3 uForward;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uHorizon;
uniform vec3 uTop;
uniform float uTopSine;  // sine of the elevation where the sky reaches uTop
in vec2 vNdc;
out vec4 oColor;
void main() {
    vec3 dir = normalize(uForward + vNdc.x * uRight + vNdc.y * uUp);
    float t = clamp(dir.y / uTopSine, 0.0, 1.0);
    oColor = vec4(mix(uHorizon, uTop, t * (2.0 - t)), 1.0);
}
)";

inline constexpr const char* SHADOW_VS = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 aModel;
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * aModel * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* SHADOW_FS = R"(#version 300 es
precision mediump float;
void main() {}
)";

inline constexpr const char* WORLD_TEXT_VS = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
uniform mat4 uViewProjection;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* WORLD_TEXT_FS = R"(#version 300 es
precision highp float;
uniform sampler2D uAtlas;
uniform vec4 uColor;
in vec2 vUv;
out vec4 oColor;
// Signed-distance glyphs: 0.5 is the outline; the smoothing width follows the screen scale.
float Coverage(float d) {
    float w = max(fwidth(d) * 0.75, 1e-4);
    return smoothstep(0.5 - w, 0.5 + w, d);
}
void main() {
    float a = Coverage(texture(uAtlas, vUv).r) * uColor.a;
    if (a < 0.004) discard;
    oColor = vec4(uColor.rgb, a);
}
)";

// Overlay: one vertex format for rectangles and glyphs. aShape = (half width, half height,
// corner radius, mode); mode 0 is a rounded rectangle (aLocal = position from its centre),
// mode 1 a glyph (aLocal = atlas texcoord).
inline constexpr const char* OVERLAY_VS = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec4 aShape;
layout(location = 3) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vLocal;
out vec4 vShape;
out vec4 vColor;
void main() {
    vLocal = aLocal;
    vShape = aShape;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* OVERLAY_FS = R"(#version 300 es
precision highp float;
uniform sampler2D uAtlas;
in vec2 vLocal;
in vec4 vShape;
in vec4 vColor;
out vec4 oColor;
// Signed-distance glyphs: 0.5 is the outline; the smoothing width follows the screen scale.
float Coverage(float d) {
    float w = max(fwidth(d) * 0.75, 1e-4);
    return smoothstep(0.5 - w, 0.5 + w, d);
}
float RoundedBox(vec2 p, vec2 half_, float r) {
    vec2 q = abs(p) - half_ + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    float a;
    if (vShape.w < 0.5) {
        float d = RoundedBox(vLocal, vShape.xy, vShape.z);
        a = clamp(0.5 - d / max(fwidth(d), 1e-4), 0.0, 1.0);
    } else {
        a = Coverage(texture(uAtlas, vLocal).r);
    }
    a *= vColor.a;
    if (a < 0.002) discard;
    oColor = vec4(vColor.rgb, a);
}
)";

}  // namespace engine::gl::shaders
