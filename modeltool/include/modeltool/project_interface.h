// The project interface of the tool (IRepository::GetProjectInterface): diagram layout and
// diagram images, baselines and XMI files of a package.
//
// LayoutDiagram lays the diagram's objects out in layers (diagrams/layout.h) along the
// connectors between their elements, in the direction of the style flag, and with `save`
// stores the new positions in one transaction (behind the diagram's user lock). The image
// export draws the diagram as diagrams/picture.h describes (one diagram unit is one pixel;
// the tool option SAVE_IMAGE_FRAME adds a frame, see tool_registry.h) and writes it as a PNG
// file (image type 0, where the platform would write an enhanced metafile) or as a BMP file
// (image type 1). A diagram is named by its GUID (letter case does not matter). Both calls
// answer false with the reason for GetLastError; they do not raise.
//
// Baselines (baselines/snapshot.h says what one holds): CreateBaseline writes a t_document row
// (DocID a new GUID, DocName the package's name, the given Version and Notes, Style "Zip=1;",
// ElementID the package's GUID, ElementType "Package", DocType "Baseline", DocDate
// "yyyy/mm/dd hh:mm:ss" local time, BinContent a zip archive with the entry "str.dat" holding
// the XMI text in UTF-16 LE without byte-order mark) and answers false with the reason when it
// cannot. GetBaselines lists the package's baseline rows (baseline_store.h gives the form);
// DoBaselineMerge restores one into the package it was taken of (the instruction must name
// the item "RestoreAll"; package and baseline are named by GUIDtoXML identifiers or GUIDs);
// DoBaselineCompare answers the comparison document of baselines/compare.h. ExportPackageXMI
// writes the package's XMI file (UTF-16 LE with byte-order mark; the option values are
// accepted and do not change the form) and ImportPackageXMI replaces the package's content
// with a file's. Merge and import refuse a package whose element is locked and one in which
// another user holds a lock. These calls raise com::Error(kToolError) with the reason (also
// kept for GetLastError); the empty connection-text arguments are accepted and not used.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace valdo::modeltool {

struct IProjectInterface : com::IDispatch {
  static constexpr com::IID kIID{0x6B0F3E57, 0x2C14, 0x4A8E, {0x8F, 0x61, 0xD3, 0x47, 0x0A, 0x95, 0xB2, 0x1C}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idLayoutDiagram = 1, idExportDiagramImage = 2, idGetLastError = 3,
                              idObjectType = 4, idGetBaselines = 5, idCreateBaseline = 6,
                              idGUIDtoXML = 7, idDoBaselineMerge = 8, idDeleteBaseline = 9,
                              idDoBaselineCompare = 10, idExportPackageXMI = 11,
                              idImportPackageXMI = 12, idRunReport = 13 };

  // Layout style flags: the direction of the layers (the arrows point that way).
  static constexpr int32_t kLayoutUp = 0x10000;
  static constexpr int32_t kLayoutDown = 0x20000;
  static constexpr int32_t kLayoutLeft = 0x40000;
  static constexpr int32_t kLayoutRight = 0x80000;
  // Image types.
  static constexpr int32_t kImagePng = 0;
  static constexpr int32_t kImageBmp = 1;

  // style without a direction flag lays out downwards.
  virtual bool LayoutDiagram(const std::string& diagramGuid, int32_t style, int32_t iterations,
                             int32_t layerSpacing, int32_t columnSpacing, bool save) = 0;
  virtual bool ExportDiagramImage(const std::string& diagramGuid, const std::string& file,
                                  int32_t imageType) = 0;
  virtual std::string GetLastError() = 0;
  virtual int32_t get_ObjectType() = 0;

  virtual std::string GetBaselines(const std::string& packageGuid, const std::string& connection) = 0;
  virtual bool CreateBaseline(const std::string& packageGuid, const std::string& version,
                              const std::string& notes) = 0;
  virtual std::string GUIDtoXML(const std::string& guid) = 0;
  virtual std::string DoBaselineMerge(const std::string& package, const std::string& baseline,
                                      const std::string& instruction, const std::string& connection) = 0;
  virtual bool DeleteBaseline(const std::string& docId) = 0;
  virtual std::string DoBaselineCompare(const std::string& packageGuid, const std::string& docId,
                                        const std::string& connection) = 0;
  virtual bool ExportPackageXMI(const std::string& packageGuid, int32_t type, int32_t diagramXml,
                                int32_t diagramImage, int32_t formatXml, int32_t useDtd,
                                const std::string& file) = 0;
  virtual bool ImportPackageXMI(const std::string& packageGuid, const std::string& file,
                                int32_t importDiagrams, int32_t stripGuid) = 0;
  // The RTF document of a package subtree (automation/package_document.cpp): a heading per
  // package and a titled paragraph per element, in tree order; the template name is kept as
  // the document's subject. False with the reason for GetLastError.
  virtual bool RunReport(const std::string& packageGuid, const std::string& templateName,
                         const std::string& file) = 0;

 protected:
  ~IProjectInterface() = default;
};

}  // namespace valdo::modeltool
