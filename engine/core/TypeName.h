#pragma once

#include <string>
#include <typeinfo>

namespace engine {

/// The unqualified class name of a type ("GamePlayManager" for game::GamePlayManager).
std::string PlainTypeName(const std::type_info& type);

template <class T>
std::string PlainTypeName() {
    return PlainTypeName(typeid(T));
}

}  // namespace engine
