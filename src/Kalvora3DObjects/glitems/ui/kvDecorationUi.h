#pragma once
// The editors of the decoration objects, registered with the program's
// editor registry (KvObjectEditors) by class name.
void InstallDecorationUi();
