-- Text fragments of the meta effects: vertex declaration registers, shader inputs and colour mixing,
-- chosen by the meta variables of a material.

-- The texture coordinate set of a map channel, kept within what the vertex formats carry.
function TexCoordSet(index)
  index = math.floor(tonumber(index) or 0)
  if index < 0 then return 0 end
  if index > 3 then return 3 end
  return index
end

-- Declaration registers of the texture coordinate sets 0 up to the given one, two floats each.
function TexCoordRegisters(index)
  local text = ""
  for i = 0, TexCoordSet(index) do
    text = text .. string.format('<Register Number="%d" Type="FLOAT2" Semantics="TexCoord"/>\n', 2 + i)
  end
  return text
end

-- Vertex shader lines that declare a coordinate set (input v2 is set 0) and pass it to an output.
function TexCoordInput(output, index)
  return TexCoordInputs({{output, index}})
end

-- The same for several outputs, each {output, index}: every set used is declared once, then copied.
function TexCoordInputs(outputs)
  local declared, text, moves = {}, "", ""
  for _, pair in ipairs(outputs) do
    local set = TexCoordSet(pair[2])
    if not declared[set] then
      declared[set] = true
      text = text .. string.format("dcl_texcoord%d v%d\n", set, 2 + set)
    end
    moves = moves .. string.format("mov %s.xy, v%d\n", pair[1], 2 + set)
  end
  return text .. moves
end

-- Declaration registers for the highest of several coordinate sets.
function TexCoordRegistersFor(...)
  local highest = 0
  for _, index in ipairs({...}) do highest = math.max(highest, TexCoordSet(index)) end
  return TexCoordRegisters(highest)
end

-- Pixel shader lines that mix the texel colour r0 with the material colour v0 into r0.rgb. They use the
-- constants of MixConstants. The modes: 1 multiply, 2 overlay, 3 add, 4 colour, 5 screen.
local mixModes = {
  [1] = "mul r0.rgb, r0, v0\n",
  [2] = "mul r1.rgb, r0, v0\n" ..
        "add r1.rgb, r1, r1\n" ..
        "add r2.rgb, c0.y, -r0\n" ..
        "add r3.rgb, c0.y, -v0\n" ..
        "mul r2.rgb, r2, r3\n" ..
        "mad r2.rgb, r2, -c0.z, c0.y\n" ..
        "add r3.rgb, r0, -c0.x\n" ..
        "cmp r0.rgb, r3, r2, r1\n",
  [3] = "add_sat r0.rgb, r0, v0\n",
  [4] = "dp3 r1.x, r0, c1\n" ..
        "mul r0.rgb, v0, r1.x\n",
  [5] = "add r2.rgb, c0.y, -r0\n" ..
        "add r3.rgb, c0.y, -v0\n" ..
        "mul r2.rgb, r2, r3\n" ..
        "add r0.rgb, c0.y, -r2\n",
}

function MixConstants()
  return "def c0, 0.5, 1.0, 2.0, 0.0\ndef c1, 0.299, 0.587, 0.114, 0.0\n"
end

-- An unknown mode multiplies.
function DiffuseMix(mode)
  return mixModes[tonumber(mode) or 1] or mixModes[1]
end

-- A Disabled element, which drops the enclosing technique, pass or stage, when the value is 0.
function DisabledIfNULL(value)
  if value == nil or value == 0 then return "<Disabled/>" end
  return ""
end
