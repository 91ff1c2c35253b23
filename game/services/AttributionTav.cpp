/*
 * Stores the key and package id from the settings before calling Init(), which refuses to start
 * unless both are already there.
 */
#include "services/AttributionTav.h"

#include "services/AttributionClient.h"
#include "services/ProductSettings.h"

void AttributionTav::OnSingletonCreate() {
    const ProductSettings& settings = ProductSettings::Current();
    AttributionClient::SetDeveloperKey(settings.attributionDeveloperKey);
    AttributionClient::SetAppId(settings.packageId);
    AttributionClient::Init(settings.attributionDeveloperKey, gameObject().name());
}
