// ThreadSanitizer settings of the stress tests: Qt's own library is not instrumented.
// Texts handed between threads share Qt's implicitly shared data, whose reference counts change inside
// the uninstrumented Qt library: the sanitizer sees the frees but not the atomic counts that order them.
// Only reports that pass through Qt's text internals are dropped; races on our own members stay reported.
#if defined(__SANITIZE_THREAD__)
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "race:QString::operator=\n"
           "race:QTypedArrayData<unsigned short>::deallocate\n";
}
#endif
