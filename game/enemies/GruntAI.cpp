/*
 * Triggers the shot animation only for a non-null target that CanShoot accepts.
 */
#include "enemies/GruntAI.h"

void GruntAI::DoAttack(SinglePlayerNetworkedPlayer* target) {
    if (target && CanShoot(target)) SetAnimTrigger("SingleShot");
}
