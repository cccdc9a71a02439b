// particle.vsh: a plankton speck as a quad facing the camera; v0 position, v1 colour, v2 the corner's
// offset in view space, v3 texture coordinates; c0..c3 view, c4..c7 projection (both transposed).
vs_1_1
dcl_position v0
dcl_color v1
dcl_texcoord0 v2
dcl_texcoord1 v3
m4x4 r0, v0, c0
add r0.xy, r0.xy, v2.xy
m4x4 oPos, r0, c4
mov oT0.xy, v3
mov oD0, v1
