// Accumulator conventions: the concept base, the base that fixes the result
// type, and the trait that tells what initialises the accumulator of a site.
#pragma once

namespace mln {

namespace trait {
namespace accumulator {
namespace when_pix {
struct use_p {};     ///< a site's accumulator starts from the site itself
struct use_v {};     ///< ... from the site's grey level
struct use_none {};  ///< ... from nothing: it counts the site
}  // namespace when_pix
}  // namespace accumulator

/// Traits of an accumulator class; every accumulator specialises it and
/// declares `when_pix`.
template <typename A>
struct accumulator_;
}  // namespace trait

/// Base of every accumulator E (static polymorphism, no virtual calls).
template <typename E>
struct Accumulator {
  E& exact() { return static_cast<E&>(*this); }
  const E& exact() const { return static_cast<const E&>(*this); }

  /// Forgets what the accumulator holds, then takes t.
  template <typename T>
  void take_as_init(const T& t) { exact().take_as_init_(t); }
  /// The same for accumulators that take no argument.
  void take_as_init() { exact().take_as_init_(); }

  template <typename T>
  void take_as_init_(const T& t) {
    exact().init();
    exact().take(t);
  }
  void take_as_init_() {
    exact().init();
    exact().take();
  }

 protected:
  Accumulator() = default;
};

namespace accu {
namespace internal {

/// Base of an accumulator E whose result has type R; converts to R.
template <typename R, typename E>
struct base : Accumulator<E> {
  using result = R;

  R subj_() const { return this->exact().to_result(); }
  operator R() const { return subj_(); }

 protected:
  base() = default;
};

}  // namespace internal
}  // namespace accu

}  // namespace mln
