// The library's own terminate handler, in place of the C++ runtime's verbose one, which prints
// the exception's type demangled. Linked in statically, the runtime's handler brings the
// demangler and more of the C library, whose symbols the loader binds at every start. Defining
// the function keeps the runtime's out of the link, as std::set_terminate would not.
// VR_GetRuntimePath lets no exception out, so only a fault reaches std::terminate, which then
// aborts without a message.
#include <cstdlib>
#include <exception>

#if defined(__GLIBCXX__)
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
#endif
