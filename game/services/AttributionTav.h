#pragma once
// Starts the attribution client when the game starts: the developer key and the package id come
// from the product settings (content, or the environment), never from the code.
#include <string_view>

#include "content/TypeBuilder.h"
#include "services/Singleton.h"

class AttributionTav : public Singleton<AttributionTav> {
public:
    static void Describe(engine::TypeBuilder<AttributionTav>& t) { DescribeSingleton(t); }
    std::string_view TypeName() const override { return "AttributionTav"; }

protected:
    void OnSingletonCreate() override;
};
