// placeholder until the game windows land
