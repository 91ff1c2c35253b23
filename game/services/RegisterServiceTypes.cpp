/*
 * Gives the type registry each service type together with a text name. The names are plain strings
 * apart from the class names, so renaming a class alone leaves its registered name as it was.
 */
#include "services/RegisterServiceTypes.h"

#include "content/TypeRegistry.h"
#include "services/AnalyticsConsentPrompt.h"
#include "services/AttributionTav.h"
#include "services/Emailer.h"
#include "services/FeedbackButtons.h"
#include "services/ScoresButton.h"
#include "services/SocialPrize.h"

void RegisterServiceTypes(engine::TypeRegistry& registry) {
    registry.Register<AnalyticsConsentPrompt>("AnalyticsConsentPrompt");
    registry.Register<AttributionTav>("AttributionTav");
    registry.Register<Emailer>("Emailer");
    registry.Register<FeedbackButtons>("FeedbackButtons");
    registry.Register<SocialPrize>("SocialPrize");
    registry.Register<ScoresButton>("ScoresButton");
}
