// The layer's own object behind an interface pointer, or null for an object of anyone else.
// The layer's classes are final, so comparing the dynamic type is exact. The layer is a static
// library, so each class has one type_info object in the program it is linked into (the
// linker merges the copies emitted with the vtable): comparing addresses settles it, without
// the compare of type names type_info's operator== falls back to, a call that would give
// every caller a frame on calls made for every draw.
#pragma once

#include <type_traits>
#include <typeinfo>

namespace vellmora::d3d9 {

template <class Final, class Interface>
Final* LayerCast(Interface* object)
{
    static_assert(std::is_final_v<Final> && std::is_base_of_v<Interface, Final>);
    return object != nullptr && &typeid(*object) == &typeid(Final) ? static_cast<Final*>(object) : nullptr;
}

}  // namespace vellmora::d3d9
