// Counting the GDI objects of this process, to prove that nothing leaks.
#pragma once

// Live GDI objects. Wine answers GetGuiResources with 0, but there
// GetObjectType accepts a bare handle index, so the table is counted.
int GdiObjectCount();
