# Init script of the Vurdexter package, sourced when the package loads.
