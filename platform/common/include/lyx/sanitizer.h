// Whether this build runs under ThreadSanitizer, for tests whose real-time pace it cannot keep.
#pragma once

namespace lyx {

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool kThreadSanitizer = __has_feature(thread_sanitizer);
#else
inline constexpr bool kThreadSanitizer = false;
#endif

} // namespace lyx
