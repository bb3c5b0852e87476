#pragma once

#include <filesystem>

namespace pl {

class CrossPromotion;
class Engine;
class GameObject;
class Transform;

// Where the cross-promotion settings asset lives in the engine's resources.
inline constexpr const char* kCrossPromotionDatabaseAsset = "Shell/CrossPromotion_Database";

// Reads `dataFolder`/cross-promotion.json into the resources as kCrossPromotionDatabaseAsset.
void LoadShellAssets(Engine& engine, const std::filesystem::path& dataFolder);

// Builds the cross-promotion panel under a canvas: the owner "CrossPromotion" holding the
// behaviour (with the settings asset, or its initial values when none is loaded) and the panel
// "Panel_CrossPromotion" with its picture, frame, price tag and store and close buttons.
CrossPromotion* BuildCrossPromotionPanel(Engine& engine, Transform* canvas);

// Registers the scene "CrossPromotion": a canvas with the panel and an event system.
void RegisterShellScenes(Engine& engine);

// The frame-rate label as an object that survives scene loads.
GameObject* AddFpsOverlay(Engine& engine);

}  // namespace pl
