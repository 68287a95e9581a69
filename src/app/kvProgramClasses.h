#pragma once
// Makes every scene-object class of the program known to the class registry,
// so new projects and loaded archives can create them by name.
void RegisterProgramClasses();
