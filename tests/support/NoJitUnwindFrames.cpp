// Preloaded into sanitized test runs only (scripts/test.sh). The GL driver's
// shader compiler registers the unwind tables of the code it generates with
// the unwinder, which allocates while it holds its own lock. The sanitizer's
// allocator then unwinds the stack to record where the memory came from,
// asks the unwinder for the same lock and the process hangs. Shader code
// never throws and no report needs to unwind through it, so its tables are
// simply not registered.
extern "C" {

void __register_frame(void *) {}

void __deregister_frame(void *) {}

}
