#include "printer/ProductLayout.h"

#include "registry/Registry.h"

namespace zq::printer {

ProductLayout ProductLayout::fromRegistry() {
    std::string root;
    if (!win::registry::readString(win::HKEY_LOCAL_MACHINE, kProductKey, kProductPathValue,
                                   &root) ||
        root.empty())
        root = "C:\\";
    return ProductLayout(root);
}

} // namespace zq::printer
