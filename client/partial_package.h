// The partial package a cut streamed download keeps for the retry button or a later run. It
// stays in its package folder; one record in the Update folder, partial.ini, names it beside its
// release's identity (version, SHA-256, size), with its file name and the validator (ETag or
// Last-Modified) its bytes came with. Only a download of that same release continues it; a
// record of any other release is deleted with its partial.
#pragma once

#include "request_context.h"  // ResumePoint

#include <string>

struct UpdateJob;

// Update folder + "\partial.ini"; empty when there is no Update folder.
std::wstring PartialRecordPath();

// The kept partial of the job's release (same version, digest, size and file name), when its file
// exists, is not longer than the package and can be written now (no other run is writing it);
// empty when there is none. A record of another release, or one whose file is gone, is deleted
// with what it names. A job without a digest has no identity and never continues a partial.
std::wstring FindPartialPackage(const UpdateJob& job);

// Where the job's package stands: its size and validator when it is the recorded partial of the
// job's release; offset 0 otherwise.
ResumePoint PartialResumePoint(const UpdateJob& job);

// The whole percentage of the package the job's kept partial holds; 0 when there is none or the
// package's size is not known.
int KeptPercentage(const UpdateJob& job);

// Records the job's package file as the partial of its release; false when the job has no digest
// or the record cannot be written.
bool RecordPartialPackage(const UpdateJob& job, const std::string& validator);

// Deletes the record when it names this package file.
void ForgetPartialPackage(const std::wstring& packagePath);
