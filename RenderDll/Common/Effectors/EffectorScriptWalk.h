// The walk of a script file's text: its ".Effector" entries after
// ".StartScript", up to ".EndScript" or the end. The walk cuts the text.
#pragma once

// The next entry: 1 with its name and body, 0 at the end of the script part,
// -1 after a version that is not ours (logged unless reports are muted).
// *pbReported, when given, becomes true once the walk met anything the
// tokenizer or the version check reports.
int fEfNextScriptEntry(char** ppText, bool* pbStarted, char** ppName, char** ppBody, bool* pbReported);
