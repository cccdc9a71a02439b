// bend.vsh: a fish body blended from two key meshes and bent along its length.
// v0..v2 the first key mesh (position, normal, texture coordinates), v3..v5 the second.
// c0..c3 world x view x projection (transposed), c4..c7 world (transposed), c8 light position, c9 eye,
// c10 light attenuations (atten0, atten1, atten2, range), c11 specular, c12 global ambient,
// c13 light ambient x material ambient, c14 light diffuse x material diffuse, c15 (tween, 1 - tween),
// c16 (fog density), c21 (bend parameter p, 1 / p, smallest bent angle), c22 (0, 1, 0.5, 0),
// c23/c24/c26/c27 the Taylor coefficients of cosine and sine, c25 (pi, 0.5, 2 pi, pi / 2),
// c28..c31 the caustic projection, c32 the caustic camera position.
// Out: oT0 the diffuse coordinates, oT1 the caustic coordinates, oD0 the lit colour, oD1 how much the
// surface faces the caustic camera (0 where it faces away), oFog.
vs_1_1
def c33, 0.15915494, 1.442695, 0.0, 0.0
dcl_position0 v0
dcl_normal0 v1
dcl_texcoord0 v2
dcl_position1 v3
dcl_normal1 v4
dcl_texcoord1 v5
// tween the two key meshes
mul r0, v0, c15.x
mad r0, v3, c15.y, r0
mul r1, v1, c15.x
mad r1, v4, c15.y, r1
// the bend angle a = x / p, and its argument pi - a brought into [-pi, pi]
mul r2.x, r0.x, c21.y
add r2.y, c25.x, -r2.x
add r2.y, r2.y, c25.x
mul r2.y, r2.y, c33.x
expp r3, r2.y
mad r4.x, r3.y, c25.z, -c25.x
mul r4.y, r4.x, r4.x
// cosine of the argument (nested Taylor series)
mad r5.x, r4.y, c27.x, c22.y
mul r6.x, r4.y, r5.x
mad r5.x, r6.x, c26.z, c22.y
mul r6.x, r4.y, r5.x
mad r5.x, r6.x, c26.x, c22.y
mul r6.x, r4.y, r5.x
mad r5.x, r6.x, c23.w, c22.y
mul r6.x, r4.y, r5.x
mad r5.x, r6.x, c23.z, c22.y
mul r6.x, r4.y, r5.x
mad r5.x, r6.x, c23.y, c22.y
mul r6.x, r4.y, r5.x
mad r5.x, r6.x, c23.x, c22.y
// sine of the argument
mad r5.y, r4.y, c27.y, c22.y
mul r6.y, r4.y, r5.y
mad r5.y, r6.y, c26.w, c22.y
mul r6.y, r4.y, r5.y
mad r5.y, r6.y, c26.y, c22.y
mul r6.y, r4.y, r5.y
mad r5.y, r6.y, c24.w, c22.y
mul r6.y, r4.y, r5.y
mad r5.y, r6.y, c24.z, c22.y
mul r6.y, r4.y, r5.y
mad r5.y, r6.y, c24.y, c22.y
mul r6.y, r4.y, r5.y
mad r5.y, r6.y, c24.x, c22.y
mul r5.y, r5.y, r4.x
// bent x' = p sin - z sin, z' = -z cos + p + p cos
add r7.x, c21.x, -r0.z
mul r7.x, r7.x, r5.y
mul r7.z, -r0.z, r5.x
mad r7.z, c21.x, r5.x, r7.z
add r7.z, r7.z, c21.x
// only behind the head (x < 0) and only for angles of at least c21.z
slt r8.x, r0.x, c22.x
max r8.y, r2.x, -r2.x
sge r8.y, r8.y, c21.z
mul r8.x, r8.x, r8.y
add r7.x, r7.x, -r0.x
add r7.z, r7.z, -r0.z
mad r0.x, r7.x, r8.x, r0.x
mad r0.z, r7.z, r8.x, r0.z
m4x4 oPos, r0, c0
// world position and normal
m4x4 r9, r0, c4
m3x3 r1.xyz, r1, c4
dp3 r1.w, r1, r1
rsq r1.w, r1.w
mul r1.xyz, r1, r1.w
// the point light with its attenuation, nothing beyond its range
add r10.xyz, c8, -r9
dp3 r10.w, r10, r10
rsq r11.x, r10.w
mul r10.xyz, r10, r11.x
rcp r11.y, r11.x
mad r11.z, c10.z, r10.w, c10.x
mad r11.z, c10.y, r11.y, r11.z
rcp r11.z, r11.z
sge r11.w, c10.w, r11.y
mul r11.z, r11.z, r11.w
dp3 r2.x, r1, r10
max r2.x, r2.x, c22.x
mul r2.x, r2.x, r11.z
add r3, c12, c13
mad r3, c14, r2.x, r3
min r3, r3, c22.y
mov r3.w, c14.w
mov oD0, r3
// fog: exp(-(distance x density)^2), as the device's squared exponential fog
add r10.xyz, c9, -r9
dp3 r10.w, r10, r10
rsq r11.x, r10.w
rcp r11.x, r11.x
mul r11.x, r11.x, c16.x
mul r11.x, r11.x, r11.x
mul r11.x, r11.x, -c33.y
exp r11.x, r11.x
mov oFog, r11.x
// caustic coordinates and how much the surface faces the caustic camera
m4x4 r4, r9, c28
mov oT1.xy, r4.xy
add r10.xyz, c32, -r9
dp3 r10.w, r10, r10
rsq r10.w, r10.w
mul r10.xyz, r10, r10.w
dp3 r5.x, r1, r10
max r5.x, r5.x, c22.x
mov oD1, r5.x
mov oT0.xy, v2
