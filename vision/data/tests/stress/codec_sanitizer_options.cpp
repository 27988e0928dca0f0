// ThreadSanitizer settings of the tests that save images: GDAL, which OpenCV's codecs load, is not instrumented.
// Its first use on a thread takes two of its own mutexes in both orders while it sets itself up; the sanitizer
// calls that a possible deadlock. Only lock-order reports inside GDAL's mutex calls are dropped.
#if defined(__SANITIZE_THREAD__)
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "deadlock:CPLAcquireMutex\n"
           "deadlock:CPLCreateOrAcquireMutexEx\n";
}
#endif
