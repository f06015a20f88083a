// Counting the kernel handles of this process, to prove that nothing leaks.
#pragma once

// Open kernel handles. Wine answers GetProcessHandleCount with 0, so the
// handle values are probed one by one.
int KernelHandleCount();
