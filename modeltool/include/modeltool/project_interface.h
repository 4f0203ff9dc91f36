// The project interface of the tool (IRepository::GetProjectInterface): diagram layout and
// diagram images.
//
// LayoutDiagram lays the diagram's objects out in layers (diagrams/layout.h) along the
// connectors between their elements, in the direction of the style flag, and with `save`
// stores the new positions in one transaction (behind the diagram's user lock). The image
// export draws the diagram as diagrams/picture.h describes (one diagram unit is one pixel;
// the tool option SAVE_IMAGE_FRAME adds a frame, see tool_registry.h) and writes it as a PNG
// file (image type 0, where the platform would write an enhanced metafile) or as a BMP file
// (image type 1). A diagram is named by its GUID (letter case does not matter). Both calls
// answer false with the reason for GetLastError; they do not raise.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace valdo::modeltool {

struct IProjectInterface : com::IDispatch {
  static constexpr com::IID kIID{0x6B0F3E57, 0x2C14, 0x4A8E, {0x8F, 0x61, 0xD3, 0x47, 0x0A, 0x95, 0xB2, 0x1C}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idLayoutDiagram = 1, idExportDiagramImage = 2, idGetLastError = 3,
                              idObjectType = 4 };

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

 protected:
  ~IProjectInterface() = default;
};

}  // namespace valdo::modeltool
