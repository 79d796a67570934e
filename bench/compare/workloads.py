"""The compute workloads of the comparison, written as workloads.dic has them."""


def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)


def BenchFib():
    return fib(24)


def BenchLoop():
    s = 0
    i = 0
    while i < 1000000:
        s += i % 7
        i += 1
    return s


def BenchAppend():
    a = []
    i = 0
    while i < 100000:
        a.append("ab")
        i += 1
    return len(a)


def BenchElements():
    a = [0]
    i = 1
    while i < 100000:
        a.append(i)
        i += 1
    s = 0
    i = 0
    while i < 100000:
        s += a[i]
        i += 1
    return s


def next_(x):
    return x + 1


def BenchCalls():
    i = 0
    while i < 200000:
        i = next_(i)
    return i
