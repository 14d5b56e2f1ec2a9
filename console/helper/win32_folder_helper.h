// The folder helper: tallisk-check started again by itself, with
// kFolderHelperSwitch as its only argument, to ask the file system about
// folders on its behalf. A lookup on a slow or vanished file server cannot
// be cut short, and a process with a thread waiting in one may not end until
// the lookup returns; so the lookups happen here, in a process the checker
// can leave behind once its deadline has come.
//
// The helper reads one request (folder_query_protocol.h) from its standard
// input until the checker closes it, asks about the paths on a bounded
// number of threads at once, and writes each answer to its standard output
// as soon as it has it. It stops taking up new paths once the checker has
// gone, and ends by itself when the lookups it started have returned.
//
// Asked to write the report file instead, it replaces it whole (ReplaceWhole)
// unless the time it was given has run out first, and answers with the
// result: a file server that never answers then holds up the helper, never
// the checker, and a late write leaves the file as it was.
#pragma once

#include "helper/helper_start.h"

// The helper's exit status: 0 when every answer was delivered, 1 when the
// checker went away first, 2 for a request it could not read.
int RunFolderHelper();
