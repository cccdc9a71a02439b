// Grass in the wind: every tuft vertex is bent by four travelling sine waves, shaded by the same waves
// and given the ground's light map under it.
//   v0 position (patch space), v2 texture coordinates u, v and the tuft's scale s
//   c0 (0, 0.5, 1, 2)   c1.x time   c4..c7 world x view x projection   c8 sine series
//   c10.x 1.07   c11..c13 distortion x, y, z   c14, c15 wave direction x, y   c16 wave speed
//   c17 (4, pi/2, pi, 2 pi)   c18 lighting wave scale   c19 lighting scale and bias
//   c20 (1 / grid size x, 1 / grid size y, ...)   c21 (grid far corner relative to the patch)
//   c22 (fog start, fog end, 1 / (end - start), density)   c23..c26 world x view
vs_1_1
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2

// (vs_1_1 reads at most one constant register an instruction.)
// Four wave phases: the fraction of the travelling wave, then mapped to about -pi..pi.
mul r0, c14, v0.x
mad r0, c15, v0.y, r0
mov r2.x, c1.x
mad r0, c16, r2.x, r0
frc r1.xy, r0
frc r2.xy, r0.zwzw
mov r1.zw, r2.xyxy
mul r1, r1, c10.x
add r1, r1, -c0.y
mul r1, r1, c17.w

// Their sines by the odd series a + c8.x a^3 + c8.y a^5 + c8.z a^7 + c8.w a^9.
mul r2, r1, r1
mul r3, r1, r2
mad r0, r3, c8.x, r1
mul r3, r3, r2
mad r0, r3, c8.y, r0
mul r3, r3, r2
mad r0, r3, c8.z, r0
mul r3, r3, r2
mad r0, r3, c8.w, r0

// The bend, strongest at the tips (v = 0), none at the root (v = 1), in proportion to the tuft's size.
dp4 r4.x, r0, c11
dp4 r4.y, r0, c12
dp4 r4.z, r0, c13
add r5.x, c0.z, -v2.y
mul r5.x, r5.x, r5.x
mul r5.x, r5.x, v2.z
mad r6.xyz, r4.xyz, r5.x, v0.xyz
mov r6.w, c0.z
m4x4 oPos, r6, c4

// Shading by the same waves: (b - sx l, b - sz l, b - sx l, b - sz l).
dp4 r7.x, r0, c18
mul r8.xy, r7.x, c19.xzxz
add r8.xy, c19.y, -r8.xy
mov oD0, r8.xyxy
mov oD1, c0.x

// The tuft's own texture, and the ground's light map over the grid.
mov oT0.xyz, v2.xyz
add r9.xy, r6.xyxy, -c21.xyxy
mul r9.xy, r9.xyxy, c20.xyxy
add r9.x, c0.z, -r9.x
mov oT1.xy, r9.xyxy

// Fog 1 / 2^(distance x density) from the unbent position.
m4x4 r10, v0, c23
dp3 r11.x, r10, r10
rsq r11.y, r11.x
mul r11.z, r11.x, r11.y
mul r11.w, r11.z, c22.w
exp r7, -r11.w
mov oFog, r7.x
