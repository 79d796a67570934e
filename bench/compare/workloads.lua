-- The compute workloads of the comparison, written as workloads.dic has them.
local W = {}

local function fib(n)
    if n < 2 then return n end
    return fib(n - 1) + fib(n - 2)
end

function W.BenchFib() return fib(24) end

function W.BenchLoop()
    local s, i = 0, 0
    while i < 1000000 do
        s = s + i % 7
        i = i + 1
    end
    return s
end

function W.BenchAppend()
    local a, i = {}, 0
    while i < 100000 do
        a[#a + 1] = "ab"
        i = i + 1
    end
    return #a
end

function W.BenchElements()
    local a, i = {[0] = 0}, 1
    while i < 100000 do
        a[i] = i
        i = i + 1
    end
    local s = 0
    i = 0
    while i < 100000 do
        s = s + a[i]
        i = i + 1
    end
    return s
end

local function next_(x) return x + 1 end

function W.BenchCalls()
    local i = 0
    while i < 200000 do i = next_(i) end
    return i
end

return W
