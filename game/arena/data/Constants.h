// Constants: the arena's tuning table. Every rule of the arena uses these values. The few marked
// "declared" decide nothing today; each says why it stays in the table.
#pragma once

namespace Vermio::Game {

class Constants {
public:
    static constexpr float UNLIMIT_LENGTH_MODULUS = 0.5f;  // endless-mode length percentile factor
    // declared: the kill weight beside the length factor, kept for a score that counts kills.
    static constexpr float UNLIMIT_KILL_MODULUS = 1.0f;
    static constexpr float LIMIT_LENGTH_MODULUS = 0.8f;  // time-limited length percentile factor
    // declared: as UNLIMIT_KILL_MODULUS, for time-limited games.
    static constexpr float LIMIT_KILL_MODULUS = 1.5f;
    static constexpr int TIME_LIMIT_MAX = 300;  // seconds of a time-limited game
    static constexpr int TIME_LIMIT_REBORN_TIMES = 1;
    static constexpr int UNLIMIT_REBORN_TIMES = 3;
    static constexpr int MY_SINGLE_ID = 1;       // player id of the local human player
    static constexpr int SNAKE_INIT_NODES = 62;  // starting exp of a human snake
    static constexpr int SNAKE_MIN_NODES = 30;
    // declared: the usual key-node spacing and its bound, documenting the skin table's columns
    // (each skin row sets its own).
    static constexpr int SKELETON_TO_MUSCLE_NODES = 6;
    static constexpr int SKELETON_TO_MUSCLE_NODES_MAX = 15;
    static constexpr int NORMAL_SPEED = 3;  // body steps per frame step
    static constexpr int FAST_SPEED = 6;    // boosted
    static constexpr int FAST_SPEED_COST_EXP_PERSECOND = 1;
    static constexpr int MIN_EXP_FOR_SPEEDUP = 50;
    static constexpr float SNAKE_BE_ATTACK_PARAM = 6.0f;
    static constexpr float UPDATE_RANK_MINIMAP_TIME = 1.0f;
    static constexpr int ALL_SNAKE_NUM = 10;
    static constexpr int LOBBY_ALL_SNAKE_NUM = 2;
    static constexpr int NormalFoodExp = 1;
    static constexpr int SnakeBodyFoodExp = 2;
    // declared: the exp that adds a node; growth uses the snake's expToNode (rising with exp).
    static constexpr int expTriggerAddNode = 1;
    static constexpr int expToNodesChangePerExp = 1000;
    // declared: the range of food experience; the item kinds fix theirs (NormalFood::ExperienceOf).
    static constexpr int minExp = 1;
    static constexpr int maxExp = 5;
    static constexpr int borderHitDistance = 100;
    static constexpr int stopGrowUp = 5000;
    static constexpr float MAP_WIDTH = 3000.0f;
    static constexpr float MAP_HEIGTH = 2048.0f;
    static constexpr float LOBBY_MAP_WIDTH = 1500.0f;
    static constexpr float LOBBY_MAP_HEIGTH = 824.0f;
    static constexpr int FOOD_MAX = 120;
    static constexpr int MAGNET_MAX = 3;
    static constexpr float MAGNET_CD_SECOND = 10.0f;
    static constexpr float MAGNET_DIS_RATE = 2.0f;
    static constexpr int MAGNIFIER_MAX = 2;
    static constexpr float MAGNIFIER_CD_SECOND = 10.0f;
    static constexpr float MAGNIFIER_CAMERA_SIZE = 340.0f;
    static constexpr int MUL_MAX = 2;
    static constexpr float MUL_CD_SECOND = 10.0f;
    static constexpr float MUL_RATE = 5.0f;
    static constexpr int SPEEDUP_MAX = 2;
    static constexpr float SPEEDUP_CD_SECOND = 10.0f;
    static constexpr float SPEEDUP_RATE = 1.5f;
    static constexpr int COINS_MAX = 5;
    static constexpr int COINS_ONE_ADD = 50;
    static constexpr int COINS_REBORN = 1500;
    static constexpr int COINS_CHOOSE_SKIN = 1500;  // price of a skin (the shop's SKIN_PRICE)
    static constexpr int LEVEL_MAX = 10;
    static constexpr int LEVELUP_COST_COINS_BASE = 500;
    static constexpr float LEVELUP_ADD_SECOND = 1.0f;

    // True while the start-up warm-up game runs; the login button clears it. While set,
    // snakes are built at once and the background music is not started.
    static inline bool loadingInit = true;

    // The arena's step time: every frame step is one fixed step of 20 ms.
    static constexpr float STEP_TIME = 0.02f;
};

}  // namespace Vermio::Game
