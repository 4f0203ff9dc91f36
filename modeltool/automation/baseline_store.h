// The tool's baseline operations over t_document and the XMI files, as the project interface
// offers them (project_interface.h). Each raises com::Error(kToolError) with the reason.
#pragma once

#include <string>

#include "project.h"

namespace valdo::modeltool {

// "<Baselines><Baseline guid name version notes/>...</Baselines>", oldest first.
std::string BaselineListXml(const Project& project, const std::string& packageGuid);
// Writes the baseline row of the package; answers its DocID.
std::string CreateBaselineRow(const Project& project, const std::string& packageGuid, const std::string& version,
                              const std::string& notes);
void DeleteBaselineRow(const Project& project, const std::string& docId);
// Restores the baseline into the package it was taken of.
void MergeBaseline(const Project& project, const std::string& packageGuid, const std::string& docId);
std::string CompareBaseline(const Project& project, const std::string& packageGuid, const std::string& docId);
void ExportXmiFile(const Project& project, const std::string& packageGuid, const std::string& path);
void ImportXmiFile(const Project& project, const std::string& packageGuid, const std::string& path);

// The merge identifier of a GUID ("TLID_" and the GUID without braces, "_" for "-") and back.
std::string MergeIdentifier(const std::string& guid);
std::string GuidOfMergeIdentifier(const std::string& id);

}  // namespace valdo::modeltool
