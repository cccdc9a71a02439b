-- The palm leaves' vertex program, shared by the "Leaves" effects: the vertex is moved by four travelling
-- sine waves (the wind), most at the leaf's tip (texture v = 0) and not at all at its stem (v = 1), then
-- lit by the first light from either side of the leaf and fogged as the basic effects are.
--   c0..c3 world x view x projection   c4..c7 world   c8 light position   c9 light x material diffuse
--   c10 light x material ambient   c11 material diffuse   c13 fog parameters   c14..c17 world x view
--   c20..c22 wave distortion x, y, z   c23, c24 wave direction x, y   c25 wave speed   c26 time
-- (vs_1_1 reads at most one constant register an instruction.)
function LeavesVertexShader()
  return [[
vs_1_1
def c18, 1.0, 1.442695, 0.0, 0.0
def c19, 0.5, 1.5, 2.5, 0.0
def c27, 6.2831855, 0.5, 1.0, 0.0
def c28, -0.16666667, 0.0083333333, -0.00019841270, 0.0000027557319
dcl_position v0
dcl_normal v1
dcl_texcoord v2
mul r0, c23, v0.x
mad r0, c24, v0.y, r0
mov r1, c26
mad r0, c25, r1.x, r0
frc r1.xy, r0
frc r2.xy, r0.zwzw
mov r1.zw, r2.xyxy
add r1, r1, -c27.y
mul r1, r1, c27.x
mul r2, r1, r1
mul r3, r1, r2
mad r0, r3, c28.x, r1
mul r3, r3, r2
mad r0, r3, c28.y, r0
mul r3, r3, r2
mad r0, r3, c28.z, r0
mul r3, r3, r2
mad r0, r3, c28.w, r0
dp4 r4.x, r0, c20
dp4 r4.y, r0, c21
dp4 r4.z, r0, c22
add r5.x, c18.x, -v2.y
mul r5.x, r5.x, r5.x
mad r11.xyz, r4.xyz, r5.x, v0.xyz
mov r11.w, c18.x
m4x4 oPos, r11, c0
m4x3 r0.xyz, r11, c4
m3x3 r1.xyz, v1, c4
add r2.xyz, c8, -r0
dp3 r2.w, r2, r2
rsq r2.w, r2.w
mul r2.xyz, r2, r2.w
dp3 r1.w, r1, r1
rsq r1.w, r1.w
mul r1.xyz, r1, r1.w
dp3 r3.x, r1, r2
max r3.x, r3.x, -r3.x
mad oD0.xyz, c9, r3.x, c10
mov oD0.w, c11.w
mov oT0.xy, v2
dp4 r5.x, r11, c16
mov r10, c13
add r5.y, r10.w, -r5.x
mul r5.y, r5.y, r10.z
mul r5.z, r5.x, r10.y
mul r6.x, r5.z, -c18.y
exp r6.y, r6.x
mul r6.z, r5.z, r5.z
mul r6.z, r6.z, -c18.y
exp r6.w, r6.z
sge r7.x, r10.x, c19.x
sge r7.y, r10.x, c19.y
sge r7.z, r10.x, c19.z
mov r8.x, c18.x
add r9.x, r6.y, -r8.x
mad r8.x, r7.x, r9.x, r8.x
add r9.x, r6.w, -r6.y
mad r8.x, r7.y, r9.x, r8.x
add r9.x, r5.y, -r6.w
mad r8.x, r7.z, r9.x, r8.x
max r8.x, r8.x, c18.z
min r8.x, r8.x, c18.x
mov oFog, r8.x
]]
end

-- The constants the program reads, as effect elements.
function LeavesVertexConstants()
  local constants = {
    {"Matrix", 0, "WorldViewProjectionMatrix"}, {"Matrix", 4, "WorldMatrix"}, {"Float4", 8, "LightPosition"},
    {"Float4", 9, "LightMaterialDiffuse"}, {"Float4", 10, "LightMaterialAmbient"},
    {"Float4", 11, "MaterialDiffuse"}, {"Float4", 13, "FogParams"}, {"Matrix", 14, "WorldViewMatrix"},
    {"Float4", 20, "waveDistortx"}, {"Float4", 21, "waveDistorty"}, {"Float4", 22, "waveDistortz"},
    {"Float4", 23, "waveDirx"}, {"Float4", 24, "waveDiry"}, {"Float4", 25, "waveSpeed"},
    {"Float4", 26, "Time"},
  }
  local text = ""
  for _, c in ipairs(constants) do
    text = text .. string.format('<VertexShaderConstant Type="%s" Register="%d" Value="Variable:%s"/>\n',
                                 c[1], c[2], c[3])
  end
  return text
end
