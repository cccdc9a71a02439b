// Reading a shader's text from the main storage and assembling it, for the renderers that draw with
// their own vertex programs.
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

#include <string>

// The whole file through the main storage; false when no storage has it.
bool ReadShaderText(const std::string& name, std::string* text);
// The text without its comments ("//" or ";" to the end of the line).
std::string StripShaderComments(const std::string& text);
// Assembles shader text (comments removed first); on failure `error` gets the assembler's message (its buffer is not terminated
// under Wine, so it is copied by length) and the result is null.
ID3DXBuffer* AssembleShaderText(const std::string& text, std::string* error);
// Reads and assembles a shader file: null on failure, after the log line "FAILED to find shader file: %s\n"
// or `assembleFailed` (a format taking the assembler's message).
ID3DXBuffer* LoadShaderCode(const std::string& name, const char* assembleFailed);
