#pragma once

// The INI store of a benchmark that runs the program's windows: its data folder
// ($XDG_DATA_HOME, which programs the benchmark starts inherit) is a private folder of the
// benchmark's own, so that no user file is read or written. The folder is made on the first
// call and removed when the program ends, once the program's saves into it have ended.

class IniFile;

IniFile& benchIni();
