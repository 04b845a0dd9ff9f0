// A full-text library opened from a file named at run time (this build's stand-in, or the real library), bound the
// way the plug-in binds estraier.dll: for the tests that put documents into index files and read or search them.
#pragma once

#include <dlfcn.h>

#include <string>

#include "index/estraier_api.h"

namespace library_by_path {

inline std::string libraryPath;  // the file that kPathLoader opens

inline const CModuleLoader kPathLoader{
    [] { return static_cast<ModuleHandle>(dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL)); },
    CModuleLoader::System().openRuntimeLibrary,
    CModuleLoader::System().findSymbol,
    CModuleLoader::System().closeModule,
};

}  // namespace library_by_path
