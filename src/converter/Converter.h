// The main sequence of the filter: from the envelope text to the printed bytes and the
// exit code. Each run has its own document host and picture counter, so runs may go on
// at the same time in several threads.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "ExitCodes.h"
#include "platform/ByteSink.h"

// Runs the whole filter over envelope text as it arrives on standard input (text mode
// is applied here); Printed receives the bytes that reach standard output, text mode
// applied. Pictures go into Folder ("" or "." for the current directory). Answers the
// exit code. Never raises.
int RunConverter(const char* Text, size_t Size, TRVByteSink& Printed, const std::string& Folder);
// What becomes of a document once its page has been printed: freed with the run, or left
// for the process's end, for a program that exits next and need not spend the time
// taking a large document apart. Only the last document so left is kept: the next one
// left frees it.
enum class TDocumentAfterRun { Freed, LeftToExit };

// The same, reading the envelope text from a C stream until its end.
int RunConverter(std::FILE* In, TRVByteSink& Printed, const std::string& Folder,
                 TDocumentAfterRun After = TDocumentAfterRun::Freed);
// The same from the RTF text itself, the envelope's content.
int RunConverterRTF(const char* RTF, size_t Size, TRVByteSink& Printed, const std::string& Folder);

// RunConverter over whole strings, pictures in the current directory (for tests).
int RunConverter(const std::string& stdinBytes, std::string& stdoutBytes);
