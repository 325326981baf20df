#pragma once
// Makes the program's tree and list views, the image list, the folder
// chooser and the file drop known to component streams by class name.
// Safe to call more than once.
void registerTreeClasses();
