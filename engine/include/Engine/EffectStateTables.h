// The names and values that effect files give Direct3D 9 states: name tables of texture-stage, sampler,
// render and transform states, the value kind of each state and the tables of enumerated values.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// Upper-case names to codes. Lookups upper-case the name; names in messages come in ascending byte order.
typedef std::map<std::string, int> NamedValueTable;

// The code of `name` (any letter case). A name that is not in the table gives 0 and appends all names
// of the table, joined by ", ", to `expected`: callers decide by a non-empty `expected`, since 0 is a
// valid code in several tables.
int FindNamedValue(const NamedValueTable& table, const std::string& name, std::string& expected);
// All names of a table in ascending byte order joined by ", ".
std::string JoinNames(const NamedValueTable& table);

int FindTextureStageStateType(const std::string& name, std::string& expected);
int FindSamplerStateType(const std::string& name, std::string& expected);
int FindRenderStateType(const std::string& name, std::string& expected);
int FindTransformType(const std::string& name, std::string& expected);

// The 32-bit value of a constant for the state of that code. When the text is not accepted the result is
// 0 and `expected` says what was expected.
uint32_t ParseTextureStageStateValue(int code, const std::string& text, std::string& expected);
uint32_t ParseSamplerStateValue(int code, const std::string& text, std::string& expected);
uint32_t ParseRenderStateValue(int code, const std::string& text, std::string& expected);

// Reads an integer as the C conversion "%i" does at the start of `text` (blanks, sign, 0x hexadecimal,
// 0 octal or decimal; the rest ignored), keeping the low 32 bits of numbers out of range. False when no
// number can be read.
bool ReadCInteger(const std::string& text, uint32_t& value);
// Reads an unsigned integer as "%u" does (blanks, optional sign, decimal digits; low 32 bits).
bool ReadCUnsigned(const std::string& text, uint32_t& value);
// Reads a number as the C conversion "%f" does at the start of `text`, independently of the C locale.
// `consumed` (optional) receives the number of characters read.
bool ReadCFloat(const std::string& text, float& value, size_t* consumed = nullptr);
// Upper-cases ASCII letters.
std::string ToUpperAscii(const std::string& text);
// Compares two texts ignoring the case of ASCII letters.
bool EqualsNoCase(const std::string& a, const std::string& b);
