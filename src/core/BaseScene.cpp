/*
 * Empty defaults for the optional handlers; pages override only those they need.
 */
#include "BaseScene.h"

void BaseScene::keyPressed(int) {}
void BaseScene::mouseMoved(int, int) {}
void BaseScene::mouseDragged(int, int, int) {}
void BaseScene::mousePressed(int, int, int) {}
void BaseScene::mouseReleased(int, int, int) {}
