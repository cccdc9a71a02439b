// The material's map slots: binding indexes 0 to 10; 11 stands for a map type name that is none of them.
#pragma once

#include <string>

enum MaterialMapID {
  MaterialMapID_Diffuse = 0,
  MaterialMapID_Diffuse2 = 1,
  MaterialMapID_Diffuse3 = 2,
  MaterialMapID_Bump = 3,
  MaterialMapID_Environment = 4,
  MaterialMapID_Alpha = 5,
  MaterialMapID_Light = 6,
  MaterialMapID_DiffuseAlpha = 7,
  MaterialMapID_EnvironmentAlpha = 8,
  MaterialMapID_Projection = 9,
  MaterialMapID_Specular = 10,
  MaterialMapID_Unknown = 11,
};

constexpr int kMaterialMapCount = 11;

// The slot a scene file's map type name fills (exact, case-sensitive names).
MaterialMapID MapIdFromTypeName(const std::string& typeName);
