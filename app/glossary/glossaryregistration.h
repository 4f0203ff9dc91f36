#pragma once

namespace dorvane {
class CMainFrame;
class CTermFrm;
struct ProgramRegistry;
// The main window's "&Glossary" command (32882): the window of the project's glossary.
void RegisterGlossary(ProgramRegistry& registry);
// The frame's glossary window, brought to the front, or a new one; null without a project.
CTermFrm* OpenGlossary(CMainFrame& frame);
}  // namespace dorvane
