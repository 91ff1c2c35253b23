/*
 * Switches its object off on creation; NavMeshHandler still finds it.
 */
#include "session/NavBlock.h"

#include "core/GameObject.h"

void NavBlock::OnCreate() { gameObject().SetActive(false); }
