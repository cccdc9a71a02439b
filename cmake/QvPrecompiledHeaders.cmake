# Precompiled system headers for the two big libraries: the Windows, Direct3D and standard headers that
# nearly every source of the engine and the show includes are parsed once per library instead of once
# per source (about half the compile time of an average engine source).
#
# QV_PRECOMPILED_HEADERS is chosen when a build tree is first configured: on in a new tree, off in a tree
# configured before the option came, which would otherwise be rebuilt whole for it.
if(NOT DEFINED CACHE{QV_PRECOMPILED_HEADERS})
  if(QV_TREE_CONFIGURED_BEFORE)
    set(qv_pch_default OFF)
  else()
    set(qv_pch_default ON)
  endif()
  set(QV_PRECOMPILED_HEADERS ${qv_pch_default} CACHE BOOL
      "Precompile the system headers of the engine and the show library")
endif()

function(qv_precompile_system_headers target)
  if(NOT QV_PRECOMPILED_HEADERS)
    return()
  endif()
  # winsock2.h first: after windows.h (which brings the old winsock.h) it no longer compiles.
  target_precompile_headers(${target} PRIVATE
    <winsock2.h> <windows.h> <d3d9.h> <d3dx9.h>
    <algorithm> <functional> <map> <memory> <set> <sstream> <string> <vector>)
endfunction()
