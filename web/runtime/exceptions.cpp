// Throwing in the WebAssembly build. Debian's wasm32 C++ runtime has no exception support (no
// unwinder), and the simulated host and the JSON library throw. Here a throw ends the program
// as an uncaught exception would elsewhere: it names the type thrown on standard error and
// aborts, which traps the module; the page shows that as the engine's failure. The module's
// entry checks its inputs before it hands them to code that throws on bad ones.
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

extern "C" {

// Declared by <cxxabi.h>, __cxa_throw as never returning.
void* __cxa_allocate_exception(size_t size) throw() { return std::malloc(size); }

void __cxa_free_exception(void* object) throw() { std::free(object); }

void __cxa_throw(void*, std::type_info* type, void* (*)(void*)) {
  int status = 0;
  char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
  std::fprintf(stderr, "terminate called after throwing an instance of '%s'\n", status == 0 ? name : type->name());
  std::abort();
}

}  // extern "C"
