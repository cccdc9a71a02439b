"""quorshow exports the Lua C API of its scripting engine by name: every function that lua.h, lauxlib.h,
lualib.h and luajit.h declare is in its export table."""
import os
import re
import subprocess
import sys
import unittest

import qvharness as h

INCLUDE_DIR = sys.argv.pop(1) if len(sys.argv) > 1 else ''


def declared_functions():
    names = set()
    for header in ('lua.h', 'lauxlib.h', 'lualib.h', 'luajit.h'):
        with open(os.path.join(INCLUDE_DIR, header)) as f:
            text = f.read()
        for decl in re.findall(r'LUA(?:LIB)?_API\s([^;]*);', text):
            # "type (name) (arguments)" or "type name(arguments)"
            m = re.search(r'\((\w+)\)\s*\(', decl) or re.search(r'(\w+)\s*\(', decl)
            names.add(m.group(1))
    # Declared by lua.h for compatibility but not part of LuaJIT's library.
    names.discard('lua_setlevel')
    return names


def exported_names(path):
    out = subprocess.run(['x86_64-w64-mingw32-objdump', '-p', path], check=True, capture_output=True,
                         text=True).stdout
    return set(re.findall(r'^\s*\[\s*\d+\]\s+(\w+)$', out, re.M))


class LuaExports(unittest.TestCase):
    def test_every_declared_lua_function_is_exported(self):
        declared = declared_functions()
        self.assertGreater(len(declared), 100, 'the headers declare too few functions: %s' % sorted(declared))
        for core in ('lua_pcall', 'luaL_newstate', 'luaL_loadbuffer', 'luaopen_base', 'lua_pushcclosure'):
            self.assertIn(core, declared)
        missing = declared - exported_names(h.exe('quorshow'))
        self.assertEqual(missing, set(), 'quorshow does not export: %s' % sorted(missing))


if __name__ == '__main__':
    unittest.main()
